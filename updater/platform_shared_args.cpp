// Field access to the shared-arguments region.
#include "updater/platform_shared_args.h"

#include <algorithm>
#include <array>

#include "common/le_bytes.h"

namespace firmloader {

// The buffer starts zeroed, so a failed read gives 0; the bytes are read little-endian, e.g. 01 00
// 00 00 gives 1.
std::uint32_t PlatformSharedArgs::ReadU32(std::size_t offset) const {
  std::array<std::uint8_t, 4> word{};
  (void)region_.Read(offset, word);  // a region that cannot be read gives zeros and is lost
  return common::Le32(word);
}

// The value is encoded into a local four-byte buffer first, so the region gets a single write of
// exactly the field's bytes.
void PlatformSharedArgs::WriteU32(std::size_t offset, std::uint32_t value) const {
  std::array<std::uint8_t, 4> word{};
  (void)common::WriteLe32(word, 0, value);
  (void)region_.Write(offset, word);  // a failed write leaves the region lost
}

std::uint32_t PlatformSharedArgs::NewLcdPanel() const { return ReadU32(shared_args_layout::kNewLcdPanel); }

std::string PlatformSharedArgs::PfuFileName() const {
  std::array<std::uint8_t, shared_args_layout::kPfuFileNameSize> field{};
  (void)region_.Read(shared_args_layout::kPfuFileName, field);
  // With no NUL in all 260 bytes the whole field becomes the name; a NUL in the first byte gives
  // an empty string.
  const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return std::string(field.begin(), end);
}

void PlatformSharedArgs::ClearPfuFileName() const {
  const std::array<std::uint8_t, shared_args_layout::kPfuFileNameSize> zeros{};
  (void)region_.Write(shared_args_layout::kPfuFileName, zeros);
}

// Longer text is cut to 260 bytes; shorter text leaves the rest of the field as it was.
void PlatformSharedArgs::WritePfuFileName(std::span<const std::uint8_t> text) const {
  (void)region_.Write(shared_args_layout::kPfuFileName,
                      text.first(std::min(text.size(), shared_args_layout::kPfuFileNameSize)));
}

std::uint32_t PlatformSharedArgs::UpdateFlags() const { return ReadU32(shared_args_layout::kUpdateFlags); }

void PlatformSharedArgs::SetUpdateFlagQuiet() const {
  // Example: flags 0x0001 become 0x4001; a failed read gives 0, so the write would store 0x4000
  // alone, with the region already lost.
  WriteU32(shared_args_layout::kUpdateFlags, UpdateFlags() | UPDATE_FLAG_QUIET);
}

}  // namespace firmloader
