// FirmLoader's view of the device's file system: device paths such as
// "\Storage Card\NK.OUT" or "\TZ1.PFU", the file calls CreateFile /
// SetFilePointer / ReadFile / GetFileSize and the search FindFirstFile /
// FindNextFile with a name pattern.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Last-error codes the device's directory search reports.
inline constexpr std::uint32_t kErrorFileNotFound = 2;   // the pattern matched nothing
inline constexpr std::uint32_t kErrorPathNotFound = 3;   // the folder does not exist
inline constexpr std::uint32_t kErrorNoMoreFiles = 18;   // FindNextFile after the last match
inline constexpr std::uint32_t kErrorInvalidName = 123;  // a path the device cannot name

// One file opened for reading (read sharing, existing file only).
class DeviceFile {
 public:
  virtual ~DeviceFile() = default;
  // Moves to position bytes from the start (SetFilePointer, FILE_BEGIN); false on failure.
  // As on the device, the distance is a signed 32-bit value: 0x80000000 and above fail.
  virtual bool Seek(std::uint32_t position) = 0;
  // Reads up to count bytes at the current position (ReadFile); false when the read call
  // fails. bytesRead receives the count delivered (less than count at the end of the file).
  virtual bool Read(void* buffer, std::uint32_t count, std::uint32_t& bytesRead) = 0;
  // The file's length (GetFileSize returns its low 32 bits); 0xFFFFFFFF when it cannot be taken.
  virtual std::uint64_t Length() = 0;
};

// An open directory search positioned on a match (the FindFirstFile handle).
class DeviceFileSearch {
 public:
  virtual ~DeviceFileSearch() = default;
  // The bare (long) name of the current match, without folder.
  virtual const std::u16string& Name() const = 0;
  // Steps to the next match (FindNextFile); false when none is left (last error 18).
  virtual bool Next() = 0;
};

// The device's file calls. Failures set LastError(), which FirmLoader logs as "(errno=%d)".
class DeviceFileSystem {
 public:
  virtual ~DeviceFileSystem() = default;
  // Opens an existing regular file for reading; null on failure.
  virtual std::unique_ptr<DeviceFile> Open(std::u16string_view devicePath) = 0;
  // Starts a search: the last component of pathPattern may hold '*' (any run of characters,
  // also none) and '?' (exactly one character), matched case-insensitively (ASCII letters)
  // against long names only. Null when nothing matches (2), the folder is missing (3) or the
  // path cannot name a device folder (123). Dropping the result is FindClose.
  virtual std::unique_ptr<DeviceFileSearch> FindFirst(std::u16string_view pathPattern) = 0;
  // The platform's last-error code of the latest failed call (errno on POSIX, GetLastError on Win32).
  virtual std::uint32_t LastError() const = 0;
};

}  // namespace platform
