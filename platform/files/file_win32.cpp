// CFile on Win32: CreateFileA with read sharing, and a read-ahead block so
// that the engine's 1 KiB reads do not each cost a ReadFile call.
#include <windows.h>

#include <cstddef>

#include "platform/files/file.h"
#include "platform/files/long_path_win32.h"
#include "platform/files/read_ahead_block.h"

namespace platform {

namespace {

CFileException::Cause CauseOfOpenError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return CFileException::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_FILENAME_EXCED_RANGE:
      return CFileException::badPath;
    case ERROR_ACCESS_DENIED:
      return CFileException::accessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return CFileException::sharingViolation;
    default:
      return CFileException::generic;
  }
}

// Opens path for reading, letting others read but not write it. Paths too
// long for CreateFileA go through CreateFileW with an extended-length path.
HANDLE OpenForReading(const std::string& path) {
  constexpr DWORD kShare = FILE_SHARE_READ;
  if (!win32::NeedsWideCalls(path)) {
    return ::CreateFileA(path.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                         nullptr);
  }
  const std::wstring wide = win32::ExtendedLengthPath(path);
  if (wide.empty()) {
    ::SetLastError(ERROR_BAD_PATHNAME);
    return INVALID_HANDLE_VALUE;
  }
  return ::CreateFileW(wide.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

}  // namespace

struct CFile::Impl {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ReadAheadBlock readAhead;

  ~Impl() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }

  // One ReadFile of up to count bytes into dest; throws on failure.
  std::size_t ReadOnce(void* dest, std::size_t count, const std::string& path) const {
    DWORD n = 0;
    if (!::ReadFile(handle, dest, static_cast<DWORD>(count), &n, nullptr)) {
      throw CFileException(CFileException::readError, static_cast<long>(::GetLastError()), path);
    }
    return n;
  }
};

CFile::CFile(const std::string& path, unsigned flags) : path_(path), impl_(std::make_unique<Impl>()) {
  if (flags != (modeRead | shareDenyWrite | typeBinary)) {
    throw CFileException(CFileException::generic, ERROR_INVALID_PARAMETER, path_);
  }
  impl_->handle = OpenForReading(path_);
  if (impl_->handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    throw CFileException(CauseOfOpenError(error), static_cast<long>(error), path_);
  }
  // Only files on disk are read: a pipe, console or other device is refused
  // like a file that cannot be opened.
  if (::GetFileType(impl_->handle) != FILE_TYPE_DISK) {
    throw CFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED, path_);
  }
  // CreateFileA already refuses a directory (access denied); this holds the
  // same for any other way a directory handle could come back.
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(impl_->handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw CFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED, path_);
  }
}

CFile::~CFile() = default;

std::uint32_t CFile::Read(void* buffer, std::uint32_t count) {
  return impl_->readAhead.Read(buffer, count,
                               [this](void* dest, std::size_t size) { return impl_->ReadOnce(dest, size, path_); });
}

std::uint64_t CFile::GetLength() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(impl_->handle, &size)) {
    throw CFileException(CFileException::generic, static_cast<long>(::GetLastError()), path_);
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace platform
