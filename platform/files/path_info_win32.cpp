/*
 * Answers InspectPath on Windows. The path is made extended-length and opened with no access
 * rights, just to read its information. Attributes and file type then give the kind, and the
 * volume serial with both halves of the file index forms the identity. A path that cannot be
 * converted is reported as missing.
 */
#include <windows.h>

#include "platform/files/long_path_win32.h"
#include "platform/files/path_info.h"
#include "platform/files/system_error_text_win32.h"

namespace platform {

PathInfo InspectPath(const std::string& path) {
  PathInfo info;
  const std::wstring wide = win32::ExtendedLengthPath(path);
  if (wide.empty()) {
    info.kind = PathKind::missing;
    info.error = win32::SystemErrorText(ERROR_FILE_NOT_FOUND);
    return info;
  }
  // No access asked for: only the file's information is read. Folders open with backup semantics.
  const HANDLE handle = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // ERROR_PATH_NOT_FOUND means a folder on the way is absent, which still counts as missing
    // rather than unknown.
    info.kind = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::missing : PathKind::unknown;
    info.error = win32::SystemErrorText(error);
    return info;
  }
  BY_HANDLE_FILE_INFORMATION details{};
  if (!::GetFileInformationByHandle(handle, &details)) {
    info.error = win32::SystemErrorText(::GetLastError());
  } else if ((details.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    info.kind = PathKind::folder;
  } else {
    // A handle that is not a disk file, such as a device or pipe, is other.
    info.kind = ::GetFileType(handle) == FILE_TYPE_DISK ? PathKind::file : PathKind::other;
  }
  // When the information could not be read, the kind stays unknown and no identity is given.
  if (info.kind != PathKind::unknown) {
    info.identity = std::to_string(details.dwVolumeSerialNumber) + ":" + std::to_string(details.nFileIndexHigh) + ":" +
                    std::to_string(details.nFileIndexLow);
  }
  ::CloseHandle(handle);
  return info;
}

}  // namespace platform
