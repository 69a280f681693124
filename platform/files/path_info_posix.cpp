/*
 * Answers InspectPath on POSIX. PathAt reaches the folder of a path of any length, fstatat
 * classifies the path with links followed, and the device and inode numbers form the identity.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/files/long_path_posix.h"
#include "platform/files/path_info.h"

namespace platform {

PathInfo InspectPath(const std::string& path) {
  PathInfo info;
  const posix::PathAt at(path);
  struct stat st {};
  // A failure to reach the folder is treated as the stat's own error.
  const int error = at.Error() != 0 ? at.Error() : ::fstatat(at.Dir(), at.Name(), &st, 0) == 0 ? 0 : errno;
  if (error != 0) {
    info.kind = error == ENOENT ? PathKind::missing : PathKind::unknown;
    info.error = std::strerror(error);
    return info;
  }
  info.kind = S_ISDIR(st.st_mode) ? PathKind::folder : S_ISREG(st.st_mode) ? PathKind::file : PathKind::other;
  info.identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  return info;
}

}  // namespace platform
