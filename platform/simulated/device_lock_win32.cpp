// The device lock on Windows: LockFileEx on one byte of shared_args.bin. Under
// Wine the lock is also an fcntl lock on the file, which the Linux firmloader's
// lock excludes.
#include <windows.h>

#include "platform/device/debug_output.h"
#include "platform/simulated/device_lock.h"
#include "platform/simulated/device_services_simulated.h"

namespace platform {
namespace {

// How often a waiting run tries again.
constexpr std::chrono::milliseconds kRetryInterval{10};

// Builds the lock file's path: the UTF-8 folder widened, a backslash added unless it already ends
// in a separator, then kSimSharedArgsFile widened char by char, e.g. "C:\sim" gives
// "C:\sim\shared_args.bin". An empty folder gives the bare name, and a folder that is not valid
// UTF-8 gives an empty path, which Acquire reports as noRegion.
std::wstring LockPath(const std::string& folder) {
  std::u16string wide;
  if (!FromUtf8(folder, wide)) return {};
  std::wstring path(wide.begin(), wide.end());
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path.push_back(L'\\');
  for (const char* c = kSimSharedArgsFile; *c != '\0'; ++c) path.push_back(static_cast<wchar_t>(*c));
  return path;
}

}  // namespace

struct DeviceLock::Held {
  HANDLE file;
};

DeviceLock::DeviceLock() = default;

DeviceLock::~DeviceLock() {
  if (held_) ::CloseHandle(held_->file);  // closing the handle releases the lock
}

// A second call while the lock is held returns locked at once. OPEN_EXISTING never creates the
// file, and FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so the check
// below can refuse it.
DeviceLockResult DeviceLock::Acquire(const std::string& folder, std::chrono::milliseconds wait, std::string& why) {
  if (held_) return DeviceLockResult::locked;
  const std::wstring path = LockPath(folder);
  const HANDLE file = path.empty()
                          ? INVALID_HANDLE_VALUE
                          : ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    why = std::string(kSimSharedArgsFile) + ": system error " + std::to_string(::GetLastError());
    return DeviceLockResult::noRegion;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    why = std::string(kSimSharedArgsFile) + ": not a regular file";
    ::CloseHandle(file);
    return DeviceLockResult::noRegion;
  }
  // The deadline is fixed before the first try, so a zero wait still makes exactly one attempt.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    OVERLAPPED range{};
    range.Offset = static_cast<DWORD>(kDeviceLockOffset);
    range.OffsetHigh = static_cast<DWORD>(kDeviceLockOffset >> 32);
    // LOCKFILE_FAIL_IMMEDIATELY keeps each try from blocking, so this loop enforces the deadline;
    // on success the handle passes to held_, and the destructor releases it.
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range)) {
      held_ = std::make_unique<Held>(Held{file});
      return DeviceLockResult::locked;
    }
    const DWORD error = ::GetLastError();
    // Only a lock held elsewhere is retried; any other error ends the attempt as noRegion.
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
      why = std::string(kSimSharedArgsFile) + ": cannot be locked: system error " + std::to_string(error);
      ::CloseHandle(file);
      return DeviceLockResult::noRegion;
    }
    // With a 25 ms wait, tries fall at about 0, 10, 20 and 30 ms, and the last one fails past the
    // deadline.
    if (std::chrono::steady_clock::now() >= deadline) break;
    ::Sleep(static_cast<DWORD>(kRetryInterval.count()));
  }
  ::CloseHandle(file);
  why = "held by another run";
  return DeviceLockResult::busy;
}

}  // namespace platform
