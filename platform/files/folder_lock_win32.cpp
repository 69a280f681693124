// Folder locks on Win32: a named mutex of the session, named after the
// folder's volume and file index, so that every path of the folder meets the
// same mutex. Windows releases it when its holder ends, however it ends.
#include <windows.h>

#include "platform/files/folder_lock.h"
#include "platform/files/long_path_win32.h"
#include "platform/files/path_info.h"
#include "platform/files/system_error_text_win32.h"

namespace platform {

struct FolderLock::Impl {
  HANDLE mutex = nullptr;
  bool owned = false;

  void Release() {
    if (owned) ::ReleaseMutex(mutex);
    if (mutex != nullptr) ::CloseHandle(mutex);
    mutex = nullptr;
    owned = false;
  }
  ~Impl() { Release(); }
};

FolderLock::FolderLock() : impl_(std::make_unique<Impl>()) {}

FolderLock::~FolderLock() = default;

LockResult FolderLock::TryLock(const std::string& dir, std::string& error) {
  const PathInfo info = InspectPath(dir);
  if (info.kind != PathKind::folder) {
    error = info.error.empty() ? win32::SystemErrorText(ERROR_DIRECTORY) : info.error;
    return LockResult::unavailable;
  }
  std::string name = "Local\\tz480-folder-lock-" + info.identity;
  for (char& c : name) {
    if (c == ':') c = '-';
  }
  impl_->Release();
  const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, win32::WideFromAnsi(name).c_str());
  if (mutex == nullptr) {
    error = win32::SystemErrorText(::GetLastError());
    return LockResult::unavailable;
  }
  const DWORD waited = ::WaitForSingleObject(mutex, 0);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    ::CloseHandle(mutex);
    return LockResult::busy;
  }
  impl_->mutex = mutex;
  impl_->owned = true;
  return LockResult::locked;
}

}  // namespace platform
