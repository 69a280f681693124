// Folder locks on POSIX: flock() on a descriptor of the folder. The lock
// belongs to the open file, so it also keeps out another thread of this process.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/folder_lock.h"
#include "platform/files/long_path_posix.h"

namespace platform {

struct FolderLock::Impl {
  int fd = -1;
  ~Impl() {
    if (fd >= 0) ::close(fd);  // closing the last descriptor releases the lock
  }
};

FolderLock::FolderLock() : impl_(std::make_unique<Impl>()) {}

FolderLock::~FolderLock() = default;

LockResult FolderLock::TryLock(const std::string& dir, std::string& error) {
  const int fd = posix::OpenLongPath(dir, O_RDONLY | O_DIRECTORY);
  if (fd < 0) {
    error = std::strerror(errno);
    return LockResult::unavailable;
  }
  int result = 0;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int code = errno;
    ::close(fd);
    if (code == EWOULDBLOCK) return LockResult::busy;
    error = std::strerror(code);
    return LockResult::unavailable;
  }
  if (impl_->fd >= 0) ::close(impl_->fd);
  impl_->fd = fd;
  return LockResult::locked;
}

}  // namespace platform
