// PlatformSharedArgs: the block of physical memory that the boot loader and the
// operating system share, in which FirmLoader leaves its update request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/device/device_shared_args.h"
#include "platform/device/shared_region.h"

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

// The mapped region, field by field: every read takes the field's bytes as the region holds
// them then, every write puts exactly the field's bytes there at once, so bytes outside the
// field touched, and bytes others write meanwhile, keep their value.
class PlatformSharedArgs : public platform::SharedArgsView {
 public:
  // region must hold kPlatformSharedArgsSize bytes and outlive the view.
  explicit PlatformSharedArgs(platform::SharedRegion& region) : region_(region) {}

  // newLcdPanel (offset 1472); 0 when the region cannot be read.
  std::uint32_t NewLcdPanel() const override;
  // pfuFileName (offset 1504) up to its first NUL, at most 260 bytes.
  std::string PfuFileName() const override;

  // Fills pfuFileName with zeros.
  void ClearPfuFileName() const;
  // Writes text (at most 260 bytes) over the start of pfuFileName, the rest of the field untouched.
  void WritePfuFileName(std::span<const std::uint8_t> text) const;
  // updateFlags (offset 1764); 0 when the region cannot be read.
  std::uint32_t UpdateFlags() const;
  // Sets UPDATE_FLAG_QUIET by a read-modify-write of the current word, keeping the other bits.
  void SetUpdateFlagQuiet() const;

  // True once a read or write of the region failed: the run must not go on using it.
  bool Lost() const { return region_.Lost(); }

 private:
  std::uint32_t ReadU32(std::size_t offset) const;
  void WriteU32(std::size_t offset, std::uint32_t value) const;

  platform::SharedRegion& region_;
};

}  // namespace firmloader
