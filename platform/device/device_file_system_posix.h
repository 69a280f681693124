// The device's file system on a Linux host: "\Storage Card\" is one host folder,
// the file-system root "\" another.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/device/device_file_system.h"

namespace platform {

// Maps "\Storage Card\..." (the prefix matched case-insensitively) to cardFolder and every
// other path beginning "\" to rootFolder; '\' inside a path separates folders. Paths with
// "." or ".." components, '/', or no leading '\' are refused (kErrorInvalidName).
// Searches return matches sorted by name (code-unit order), so results do not depend on the
// host file system's directory order; names that are not valid UTF-8 or hold '\' are not
// reported, and neither are "." and "..".
class PosixDeviceFileSystem : public DeviceFileSystem {
 public:
  PosixDeviceFileSystem(std::filesystem::path cardFolder, std::filesystem::path rootFolder);

  std::unique_ptr<DeviceFile> Open(std::u16string_view devicePath) override;
  std::unique_ptr<DeviceFileSearch> FindFirst(std::u16string_view pathPattern) override;
  std::uint32_t LastError() const override { return lastError_; }

  // The host path a device path maps to; false when the device path is refused.
  bool HostPath(std::u16string_view devicePath, std::filesystem::path& hostPath) const;

 private:
  std::filesystem::path card_;
  std::filesystem::path root_;
  std::uint32_t lastError_ = 0;
};

}  // namespace platform
