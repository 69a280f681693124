// Field access to the shared-arguments region.
#include "updater/platform_shared_args.h"

#include "common/le_bytes.h"

namespace firmloader {

std::uint32_t PlatformSharedArgs::ReadU32(std::size_t offset) const {
  // Every offset passed is a field of the layout, inside the region.
  return common::ReadLe32(bytes_, offset).value_or(0);
}

void PlatformSharedArgs::WriteU32(std::size_t offset, std::uint32_t value) const {
  (void)common::WriteLe32(bytes_, offset, value);
}

std::uint32_t PlatformSharedArgs::NewLcdPanel() const { return ReadU32(shared_args_layout::kNewLcdPanel); }

std::string PlatformSharedArgs::PfuFileName() const {
  const auto field = PfuFileNameBytes();
  std::string name;
  for (std::uint8_t b : field) {
    if (b == 0) break;
    name.push_back(static_cast<char>(b));
  }
  return name;
}

std::span<std::uint8_t, shared_args_layout::kPfuFileNameSize> PlatformSharedArgs::PfuFileNameBytes() const {
  return bytes_.subspan<shared_args_layout::kPfuFileName, shared_args_layout::kPfuFileNameSize>();
}

std::uint32_t PlatformSharedArgs::UpdateFlags() const { return ReadU32(shared_args_layout::kUpdateFlags); }

void PlatformSharedArgs::SetUpdateFlagQuiet() const {
  WriteU32(shared_args_layout::kUpdateFlags, UpdateFlags() | UPDATE_FLAG_QUIET);
}

}  // namespace firmloader
