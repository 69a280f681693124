#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/standard_descriptors.h"

namespace platform {

void KeepStandardDescriptorsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free descriptor, which is fd: the ones below it are open.
    // Read-only, so that a write to an output that was closed still fails, as it
    // would have (a report that was lost is noticed), while no file takes its place.
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened != fd && opened >= 0) ::close(opened);
  }
}

}  // namespace platform
