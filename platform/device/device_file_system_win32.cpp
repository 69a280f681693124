#include "platform/device/device_file_system_win32.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "platform/device/device_name_match.h"
#include "platform/device/device_path.h"

namespace platform {
namespace {

std::wstring WithoutFinalSeparator(std::wstring folder) {
  while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder;
}

// A file opened for reading that reports its failures into the file system's last-error slot.
class Win32DeviceFile : public DeviceFile {
 public:
  Win32DeviceFile(HANDLE file, std::uint32_t& lastError) : file_(file), lastError_(lastError) {}
  ~Win32DeviceFile() override { ::CloseHandle(file_); }
  Win32DeviceFile(const Win32DeviceFile&) = delete;
  Win32DeviceFile& operator=(const Win32DeviceFile&) = delete;

  bool Seek(std::uint32_t position) override {
    // Without a high part the distance is a signed 32-bit value: 0x80000000 and above
    // are negative and fail (ERROR_NEGATIVE_SEEK), as on the device.
    if (::SetFilePointer(file_, static_cast<LONG>(position), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
      lastError_ = static_cast<std::uint32_t>(::GetLastError());
      return false;
    }
    return true;
  }

  bool Read(void* buffer, std::uint32_t count, std::uint32_t& bytesRead) override {
    DWORD done = 0;
    const BOOL ok = ::ReadFile(file_, buffer, count, &done, nullptr);
    bytesRead = done;  // fewer than count at the end of the file: a short read, not a failure
    if (!ok) {
      lastError_ = static_cast<std::uint32_t>(::GetLastError());
      return false;
    }
    return true;
  }

  std::uint64_t Length() override {
    DWORD high = 0;
    const DWORD low = ::GetFileSize(file_, &high);
    if (low == INVALID_FILE_SIZE) {
      const DWORD error = ::GetLastError();
      if (error != NO_ERROR) {
        lastError_ = static_cast<std::uint32_t>(error);
        return 0xFFFFFFFFu;
      }
    }
    return static_cast<std::uint64_t>(high) << 32 | low;
  }

 private:
  HANDLE file_;
  std::uint32_t& lastError_;
};

}  // namespace

Win32DeviceFileSystem::Win32DeviceFileSystem(std::wstring cardFolder, std::wstring rootFolder)
    : card_(WithoutFinalSeparator(std::move(cardFolder))), root_(WithoutFinalSeparator(std::move(rootFolder))) {}

bool Win32DeviceFileSystem::HostPath(std::u16string_view devicePath, std::wstring& hostPath) const {
  DevicePathParts parts;
  if (!SplitDevicePath(devicePath, u"/:", parts)) return false;
  std::wstring result = parts.onCard ? card_ : root_;
  for (const std::u16string_view part : parts.components) {
    result.push_back(L'\\');
    result.append(part.begin(), part.end());
  }
  hostPath = result;
  return true;
}

std::unique_ptr<DeviceFile> Win32DeviceFileSystem::Open(std::u16string_view devicePath) {
  std::wstring host;
  if (!HostPath(devicePath, host)) {
    lastError_ = kErrorInvalidName;
    return nullptr;
  }
  const HANDLE file = ::CreateFileW(host.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    lastError_ = static_cast<std::uint32_t>(::GetLastError());
    return nullptr;
  }
  return std::make_unique<Win32DeviceFile>(file, lastError_);
}

std::unique_ptr<DeviceFileSearch> Win32DeviceFileSystem::FindFirst(std::u16string_view pathPattern) {
  std::u16string_view folderPath;
  std::u16string_view pattern;
  std::wstring host;
  if (!SplitSearchPath(pathPattern, folderPath, pattern) || !HostPath(folderPath, host)) {
    lastError_ = kErrorInvalidName;
    return nullptr;
  }

  // List everything and match the long names here: the system's own matching would
  // also match generated 8.3 short names.
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((host + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // An empty folder (a drive root lists no "." or "..") matches nothing.
    lastError_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES ? kErrorFileNotFound
                 : error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY   ? kErrorPathNotFound
                                                                               : static_cast<std::uint32_t>(error);
    return nullptr;
  }
  std::vector<std::u16string> names;
  do {
    const std::u16string name(found.cFileName, found.cFileName + std::wcslen(found.cFileName));
    if (name == u"." || name == u"..") continue;
    if (!pattern.empty() && DeviceNameMatches(pattern, name)) names.push_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return SearchOverMatches(std::move(names), lastError_);
}

}  // namespace platform
