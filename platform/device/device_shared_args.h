// Read access to the two fields of the shared-arguments region that the image
// scan reads. The region itself (and its mapping) belongs to the updater.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace platform {

// Where the shared-arguments region lies in physical memory, and its length.
inline constexpr std::uint64_t kSharedArgsPhysicalAddress = 0x80100000u;
inline constexpr std::size_t kSharedArgsSize = 1776;  // 0x6F0

// What the validations and the package search read from PlatformSharedArgs.
class SharedArgsView {
 public:
  virtual ~SharedArgsView() = default;
  // The newLcdPanel word (offset 1472); the device has the new display panel when it is exactly 1.
  virtual std::uint32_t NewLcdPanel() const = 0;
  // The pfuFileName text (offset 1504): 8-bit bytes up to the first NUL, at most 260 bytes read.
  virtual std::string PfuFileName() const = 0;
};

// A region held as plain values: for tests, tools and callers without a mapped region.
class FixedSharedArgs : public SharedArgsView {
 public:
  FixedSharedArgs() = default;
  FixedSharedArgs(std::uint32_t newLcdPanel, std::string pfuFileName)
      : newLcdPanel(newLcdPanel), pfuFileName(std::move(pfuFileName)) {}
  std::uint32_t NewLcdPanel() const override { return newLcdPanel; }
  std::string PfuFileName() const override { return pfuFileName; }

  std::uint32_t newLcdPanel = 0;
  std::string pfuFileName;
};

}  // namespace platform
