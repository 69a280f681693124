// One run at a time on a simulated device folder: an exclusive lock held for
// the whole run, taken on the folder itself so that nothing in it changes.
#pragma once

#include <chrono>
#include <string>

namespace platform {

// How taking the lock ended.
enum class DeviceLockResult { locked, busy, failed };

// An exclusive lock on a device folder, released when the object goes (or the process ends).
class DeviceLock {
 public:
  DeviceLock() = default;
  ~DeviceLock();
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

  // Takes the lock on folder, waiting at most `wait` while another run holds it: locked,
  // busy (still held by another run when the wait ended) or failed (the folder cannot be
  // opened; why says so).
  DeviceLockResult Acquire(const std::string& folder, std::chrono::milliseconds wait, std::string& why);

 private:
  int fd_ = -1;
};

}  // namespace platform
