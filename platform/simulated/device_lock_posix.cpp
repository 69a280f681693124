// The device lock on POSIX: an open file description lock (F_OFD_SETLK) on one
// byte of shared_args.bin. Unlike a classic fcntl lock it is not dropped when
// the process closes another descriptor of the same file, and like one it
// excludes the locks Wine takes for a Windows program's LockFileEx.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/simulated/device_lock.h"
#include "platform/simulated/device_services_simulated.h"

namespace platform {
namespace {

// How often a waiting run tries again.
constexpr std::chrono::milliseconds kRetryInterval{10};

}  // namespace

struct DeviceLock::Held {
  int fd;
};

DeviceLock::DeviceLock() = default;

DeviceLock::~DeviceLock() {
  if (held_) ::close(held_->fd);  // closing the description releases the lock
}

DeviceLockResult DeviceLock::Acquire(const std::string& folder, std::chrono::milliseconds wait, std::string& why) {
  if (held_) return DeviceLockResult::locked;
  // Never through a link, never blocking on a pipe; a lock for writing needs a descriptor open for writing.
  const std::string path = folder + "/" + kSimSharedArgsFile;
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    why = std::string(kSimSharedArgsFile) + ": " + std::strerror(errno);
    return DeviceLockResult::noRegion;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = std::string(kSimSharedArgsFile) + ": not a regular file";
    ::close(fd);
    return DeviceLockResult::noRegion;
  }
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(kDeviceLockOffset);
  range.l_len = 1;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0) {
      held_ = std::make_unique<Held>(Held{fd});
      return DeviceLockResult::locked;
    }
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
      why = std::string(kSimSharedArgsFile) + ": cannot be locked: " + std::strerror(errno);
      ::close(fd);
      return DeviceLockResult::noRegion;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kRetryInterval);
  }
  ::close(fd);
  why = "held by another run";
  return DeviceLockResult::busy;
}

}  // namespace platform
