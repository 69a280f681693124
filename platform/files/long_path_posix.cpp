// Reaching paths of any length through the *at() calls.
#include "platform/files/long_path_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform::posix {

PathAt::PathAt(const std::string& path) : dir_(AT_FDCWD), name_(path) {
  if (path.size() < PATH_MAX) return;

  // Split off the last component; the folder before it is opened piece by
  // piece, each piece a run of whole components shorter than PATH_MAX.
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos) {
    error_ = ENAMETOOLONG;  // one component longer than any name
    return;
  }
  name_ = folder.substr(slash + 1);
  folder.resize(slash == 0 ? 1 : slash);

  int current = AT_FDCWD;
  std::size_t start = 0;
  if (folder.front() == '/') {
    current = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (current < 0) {
      error_ = errno;
      return;
    }
    start = 1;
  }
  while (start < folder.size()) {
    // The longest run of components from start that fits.
    std::size_t end = folder.size();
    if (end - start >= PATH_MAX) {
      end = folder.rfind('/', start + PATH_MAX - 1);
      if (end == std::string::npos || end <= start) {
        error_ = ENAMETOOLONG;
        break;
      }
    }
    const std::string piece = folder.substr(start, end - start);
    const int next = ::openat(current, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int openError = errno;
    if (current != AT_FDCWD) ::close(current);
    current = next;
    if (current < 0) {
      error_ = openError;
      break;
    }
    start = end + 1;
  }
  if (error_ != 0) {
    if (current >= 0 && current != AT_FDCWD) ::close(current);
    return;
  }
  dir_ = current;
}

PathAt::~PathAt() {
  if (dir_ >= 0) ::close(dir_);
}

int OpenLongPath(const std::string& path, int flags) {
  const PathAt at(path);
  if (at.Error() != 0) {
    errno = at.Error();
    return -1;
  }
  return ::openat(at.Dir(), at.Name(), flags | O_CLOEXEC);
}

}  // namespace platform::posix
