// PlatformSharedArgs: the block of physical memory that the boot loader and the
// operating system share, in which FirmLoader leaves its update request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/device/device_shared_args.h"

namespace firmloader {

// Physical address and length of the region.
inline constexpr std::uint64_t PLAT_SHARE_ARGS_PA_START = platform::kSharedArgsPhysicalAddress;
inline constexpr std::size_t kPlatformSharedArgsSize = platform::kSharedArgsSize;

// Byte layout, in the order of the region. Only the three named fields are
// FirmLoader's; every other byte belongs to the boot loader and the OS and is
// neither read nor written.
namespace shared_args_layout {
inline constexpr std::size_t kNewLcdPanel = 1472;  // 32-bit LE; 1 = new display panel
inline constexpr std::size_t kNewLcdPanelSize = 4;
inline constexpr std::size_t kPfuFileName = 1504;  // 8-bit text, NUL-terminated
inline constexpr std::size_t kPfuFileNameSize = 260;
inline constexpr std::size_t kUpdateFlags = 1764;  // 32-bit LE update request bits
inline constexpr std::size_t kUpdateFlagsSize = 4;
static_assert(kNewLcdPanel + kNewLcdPanelSize + 28 == kPfuFileName);
static_assert(kPfuFileName + kPfuFileNameSize == kUpdateFlags);
static_assert(kUpdateFlags + kUpdateFlagsSize + 8 == kPlatformSharedArgsSize);
}  // namespace shared_args_layout

// Update request bit: the boot loader installs the named package without asking.
inline constexpr std::uint32_t UPDATE_FLAG_QUIET = 0x4000;

// A view of the mapped region: reads and writes go straight to its bytes, one
// field at a time, so bytes outside the field touched keep their value.
class PlatformSharedArgs : public platform::SharedArgsView {
 public:
  // base must point at kPlatformSharedArgsSize bytes that outlive the view.
  explicit PlatformSharedArgs(std::uint8_t* base) : bytes_(base, kPlatformSharedArgsSize) {}

  // newLcdPanel (offset 1472).
  std::uint32_t NewLcdPanel() const override;
  // pfuFileName (offset 1504) up to its first NUL, at most 260 bytes.
  std::string PfuFileName() const override;

  // The 260 bytes of pfuFileName, written in place by the command-line reader.
  std::span<std::uint8_t, shared_args_layout::kPfuFileNameSize> PfuFileNameBytes() const;
  // updateFlags (offset 1764).
  std::uint32_t UpdateFlags() const;
  // Sets UPDATE_FLAG_QUIET by a read-modify-write, keeping the other bits.
  void SetUpdateFlagQuiet() const;

  // The whole region (for reports and tests).
  std::span<std::uint8_t, kPlatformSharedArgsSize> Bytes() const { return bytes_; }

 private:
  std::uint32_t ReadU32(std::size_t offset) const;
  void WriteU32(std::size_t offset, std::uint32_t value) const;

  std::span<std::uint8_t, kPlatformSharedArgsSize> bytes_;
};

}  // namespace firmloader
