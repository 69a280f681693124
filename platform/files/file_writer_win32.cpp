// Writing a whole file on Win32: a temporary file, written and flushed, then
// moved into place (replacing only when asked).
#include <windows.h>

#include <atomic>

#include "platform/files/directory_listing.h"
#include "platform/files/file_writer.h"
#include "platform/files/long_path_win32.h"
#include "platform/files/system_error_text_win32.h"

namespace platform {

namespace {

// A name no run recognises (it ends in "tmp") and no other writer uses.
std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  return ".image-auditor-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++) + ".tmp";
}

}  // namespace

bool WriteFileInPlace(const std::string& dir, const std::string& name, std::string_view bytes, bool replace,
                      std::string& error) {
  const std::wstring temporary = win32::ExtendedLengthPath(JoinPath(dir, TemporaryName()));
  const std::wstring target = win32::ExtendedLengthPath(JoinPath(dir, name));
  if (temporary.empty() || target.empty()) {
    error = win32::SystemErrorText(ERROR_BAD_PATHNAME);
    return false;
  }
  const HANDLE file =
      ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = win32::SystemErrorText(::GetLastError());
    return false;
  }
  bool ok = true;
  while (ok && !bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
    ok = ::WriteFile(file, bytes.data(), chunk, &written, nullptr) != 0 && written > 0;
    bytes.remove_prefix(written);
  }
  ok = ok && ::FlushFileBuffers(file) != 0;
  DWORD code = ::GetLastError();
  ::CloseHandle(file);
  if (ok) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    ok = ::MoveFileExW(temporary.c_str(), target.c_str(), flags) != 0;
    code = ::GetLastError();
  }
  if (!ok) {
    ::DeleteFileW(temporary.c_str());
    error = win32::SystemErrorText(code);
  }
  return ok;
}

}  // namespace platform
