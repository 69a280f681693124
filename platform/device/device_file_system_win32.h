// The device's file system on desktop Windows: "\Storage Card\" is one host
// folder, the file-system root "\" another (the simulated device's
// storage_card\ and root\ folders on the drive FirmLoader runs from).
#pragma once

#include <memory>
#include <string>

#include "platform/device/device_file_system.h"

namespace platform {

// Maps "\Storage Card\..." (the prefix matched case-insensitively) to cardFolder and every
// other path beginning "\" to rootFolder; '\' inside a path separates folders. Paths with
// "." or ".." components, empty components, '/', ':' (drives and streams) or no leading
// '\' are refused (ERROR_INVALID_NAME, 123). Files open for reading with read sharing.
// Searches list the folder with FindFirstFileW("<folder>\*") and match the long names
// with DeviceNameMatches themselves, so a generated 8.3 short name never matches; the
// matches come sorted by name (code-unit order), as on the Linux host. Failures report
// GetLastError() codes.
class Win32DeviceFileSystem : public DeviceFileSystem {
 public:
  // The folders as Windows paths, with or without a final '\'.
  Win32DeviceFileSystem(std::wstring cardFolder, std::wstring rootFolder);

  std::unique_ptr<DeviceFile> Open(std::u16string_view devicePath) override;
  std::unique_ptr<DeviceFileSearch> FindFirst(std::u16string_view pathPattern) override;
  std::uint32_t LastError() const override { return lastError_; }

  // The host path a device path maps to; false when the device path is refused.
  bool HostPath(std::u16string_view devicePath, std::wstring& hostPath) const;

 private:
  std::wstring card_;
  std::wstring root_;
  std::uint32_t lastError_ = 0;
};

}  // namespace platform
