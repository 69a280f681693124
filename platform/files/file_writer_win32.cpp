// Output files on Win32: a temporary file beside the target, written and
// flushed, then moved into place (replacing only when asked).
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/files/directory_listing.h"
#include "platform/files/file_writer.h"
#include "platform/files/long_path_win32.h"
#include "platform/files/system_error_text_win32.h"

namespace platform {

namespace {

// Temporary files not yet committed. The console control handler runs on a
// thread of its own, so a lock serves.
std::mutex gPendingLock;
// Paths of temporary files created but not yet committed or discarded, stored as the
// extended-length paths that Open builds; RemovePending deletes every one of them on a console
// interrupt.
std::vector<std::wstring> gPending;

void ArmPending(const std::wstring& path) {
  const std::lock_guard<std::mutex> lock(gPendingLock);
  gPending.push_back(path);
}

// std::erase removes every equal entry, so a path armed twice is gone after one call.
void DisarmPending(const std::wstring& path) {
  const std::lock_guard<std::mutex> lock(gPendingLock);
  std::erase(gPending, path);
}

// On Ctrl+C, Ctrl+Break or console close, deletes each pending file while holding the lock, so no
// Open or Commit can arm or disarm a path halfway through; other events are left alone.
BOOL WINAPI RemovePending(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    const std::lock_guard<std::mutex> lock(gPendingLock);
    for (const std::wstring& path : gPending) ::DeleteFileW(path.c_str());
    gPending.clear();
  }
  return FALSE;  // the default handler then ends the process
}

std::mutex gPrefixLock;
std::string gPrefix = "tz480";

// A name no tool recognises (it ends in "tmp") and no other writer uses.
std::string TemporaryName() {
  // The process id and this counter make each name distinct within and across processes, for
  // example ".tz480-1234-2.tmp" for the third call in process 1234.
  static std::atomic<unsigned> counter{0};
  const std::lock_guard<std::mutex> lock(gPrefixLock);
  return "." + gPrefix + "-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(counter++) + ".tmp";
}

// What stands under path: nothing, a regular file, or anything else.
WriteFailure CheckTarget(const std::wstring& path, bool replace, std::string& error) {
  // Only ERROR_FILE_NOT_FOUND counts as "nothing there"; any other lookup failure, such as a
  // missing parent folder, is reported as a system failure with its text.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return WriteFailure::none;
    error = win32::SystemErrorText(code);
    return WriteFailure::system;
  }
  // Links, junctions and devices are refused even when replacing, so the move never lands on them.
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    error = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? "it is a folder" : "it is not a regular file";
    return WriteFailure::notRegular;
  }
  // An existing regular file passes only when replace is set.
  if (!replace) {
    error = win32::SystemErrorText(ERROR_FILE_EXISTS);
    return WriteFailure::exists;
  }
  return WriteFailure::none;
}

}  // namespace

// temporary is non-empty exactly while the temporary file exists and is armed; file is open only
// between a successful Open and the Commit or Discard that ends it.
struct OutputFile::Impl {
  std::wstring target;
  std::wstring temporary;
  bool replace = false;
  HANDLE file = INVALID_HANDLE_VALUE;

  // Clears temporary, so a second call neither deletes nor disarms anything again.
  void Discard() {
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    if (!temporary.empty()) {
      ::DeleteFileW(temporary.c_str());
      DisarmPending(temporary);
    }
    temporary.clear();
  }
};

OutputFile::OutputFile() : impl_(std::make_unique<Impl>()) {}

// An uncommitted writer leaves no temporary file behind when destroyed.
OutputFile::~OutputFile() { impl_->Discard(); }

WriteFailure OutputFile::Open(const std::string& dir, const std::string& name, bool replace, std::string& error) {
  // Drops any earlier uncommitted file, so one OutputFile can be reopened for another target.
  impl_->Discard();
  // The temporary file sits in the target's folder, so the commit moves it without crossing
  // volumes.
  const std::wstring temporary = win32::ExtendedLengthPath(JoinPath(dir, TemporaryName()));
  impl_->target = win32::ExtendedLengthPath(JoinPath(dir, name));
  impl_->replace = replace;
  // An empty result from either path conversion is reported as a bad path name.
  if (temporary.empty() || impl_->target.empty()) {
    error = win32::SystemErrorText(ERROR_BAD_PATHNAME);
    return WriteFailure::system;
  }
  // Refuses a bad target before any bytes are written; Commit checks again, since the target can
  // change meanwhile.
  if (const WriteFailure failure = CheckTarget(impl_->target, replace, error); failure != WriteFailure::none) {
    return failure;
  }
  // Armed before the file exists, and open with delete sharing: the console
  // handler, on a thread of its own, can remove it at any moment of the write.
  ArmPending(temporary);
  // CREATE_NEW fails instead of overwriting should the name already exist.
  const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    // The error code is read before DisarmPending, so nothing can overwrite it first.
    DisarmPending(temporary);
    error = win32::SystemErrorText(code);
    return WriteFailure::system;
  }
  impl_->file = file;
  impl_->temporary = temporary;
  return WriteFailure::none;
}

bool OutputFile::Write(std::string_view bytes, std::string& error) {
  if (impl_->file == INVALID_HANDLE_VALUE) {
    error = win32::SystemErrorText(ERROR_INVALID_HANDLE);
    return false;
  }
  while (!bytes.empty()) {
    DWORD written = 0;
    // Caps each call at 0x10000000 bytes (256 MiB) so the size fits a DWORD; 600 MiB goes as 256,
    // 256 and 88 MiB, and short writes resume at what was written.
    const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
    // A write of zero bytes counts as failure, so the loop cannot spin forever.
    if (::WriteFile(impl_->file, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) {
      error = win32::SystemErrorText(::GetLastError());
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

bool OutputFile::AppendZeros(std::uint64_t count, std::string& error) {
  if (impl_->file == INVALID_HANDLE_VALUE) {
    error = win32::SystemErrorText(ERROR_INVALID_HANDLE);
    return false;
  }
  LARGE_INTEGER at{};
  // Moving by zero from the current position only reads where the next write would go.
  if (::SetFilePointerEx(impl_->file, LARGE_INTEGER{}, &at, FILE_CURRENT) == 0) {
    error = win32::SystemErrorText(::GetLastError());
    return false;
  }
  // Keeps the new end within LONGLONG: at 100, count may be at most the maximum minus 100.
  if (count > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max() - at.QuadPart)) {
    error = win32::SystemErrorText(ERROR_FILE_TOO_LARGE);
    return false;
  }
  // Moving the end of the file fills the gap with zeros; the next write goes behind them.
  LARGE_INTEGER end{};
  // At 1000 with count 24 the end becomes 1024, and the pointer stays there for the next write.
  end.QuadPart = at.QuadPart + static_cast<LONGLONG>(count);
  if (::SetFilePointerEx(impl_->file, end, nullptr, FILE_BEGIN) == 0 || ::SetEndOfFile(impl_->file) == 0) {
    error = win32::SystemErrorText(::GetLastError());
    return false;
  }
  return true;
}

// Flush, close, recheck, then move; after the handle check, any failure discards the temporary
// file through fail, so the writer must be opened again.
WriteFailure OutputFile::Commit(std::string& error) {
  Impl& f = *impl_;
  if (f.file == INVALID_HANDLE_VALUE) {
    error = win32::SystemErrorText(ERROR_INVALID_HANDLE);
    return WriteFailure::system;
  }
  const auto fail = [&](WriteFailure failure, DWORD code) {
    if (code != 0) error = win32::SystemErrorText(code);
    f.Discard();
    return failure;
  };
  // Flushed before the move, so the target never names a file whose data has not reached the disk.
  if (::FlushFileBuffers(f.file) == 0) return fail(WriteFailure::system, ::GetLastError());
  ::CloseHandle(f.file);
  f.file = INVALID_HANDLE_VALUE;
  // CheckTarget has already set error, so fail gets code 0 and leaves that text.
  if (const WriteFailure failure = CheckTarget(f.target, f.replace, error); failure != WriteFailure::none) {
    return fail(failure, 0);
  }
  // Without MOVEFILE_REPLACE_EXISTING, a target that appeared since the check makes the move fail,
  // reported as exists.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (f.replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (::MoveFileExW(f.temporary.c_str(), f.target.c_str(), flags) == 0) {
    const DWORD code = ::GetLastError();
    return fail(code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS ? WriteFailure::exists : WriteFailure::system,
                code);
  }
  // The temporary path no longer exists once moved; disarming it and clearing temporary keep an
  // interrupt or the destructor from touching the committed file.
  DisarmPending(f.temporary);
  f.temporary.clear();
  return WriteFailure::none;
}

// Shares its lock with TemporaryName, so a name is never built from a prefix being assigned.
void SetTemporaryFilePrefix(std::string_view program) {
  const std::lock_guard<std::mutex> lock(gPrefixLock);
  gPrefix = std::string(program);
}

// The result is ignored; without the handler, an interrupt leaves pending temporary files in
// place.
void InstallTemporaryFileCleanup() { (void)::SetConsoleCtrlHandler(RemovePending, TRUE); }

}  // namespace platform
