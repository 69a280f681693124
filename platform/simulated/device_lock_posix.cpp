#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/simulated/device_lock.h"

namespace platform {
namespace {

// How often a waiting run tries again.
constexpr std::chrono::milliseconds kRetryInterval{10};

}  // namespace

DeviceLock::~DeviceLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

DeviceLockResult DeviceLock::Acquire(const std::string& folder, std::chrono::milliseconds wait, std::string& why) {
  if (fd_ >= 0) return DeviceLockResult::locked;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return DeviceLockResult::failed;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return DeviceLockResult::locked;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      why = std::strerror(errno);
      ::close(fd);
      return DeviceLockResult::failed;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kRetryInterval);
  }
  ::close(fd);
  why = "held by another run";
  return DeviceLockResult::busy;
}

}  // namespace platform
