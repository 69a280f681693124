#include "platform/files/standard_descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace platform {
namespace {

// In a child with descriptors 0 to 2 closed as closed is: a file opened after
// KeepStandardDescriptorsOpen never gets one of them, they are the null device,
// and a write to one that was closed still fails as on a closed descriptor.
TEST(KeepStandardDescriptorsOpen, AFileOpenedLaterNeverTakesAStandardDescriptor) {
  const int cases[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (const auto& closed : cases) {
    SCOPED_TRACE(::testing::Message() << closed[0] << closed[1] << closed[2]);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int fd = 0; fd <= 2; ++fd) {
        if (closed[fd] != 0) ::close(fd);
      }
      KeepStandardDescriptorsOpen();
      const int file = ::open("/proc/self/exe", O_RDONLY);
      struct stat null {
      }, st{};
      ::stat("/dev/null", &null);
      bool ok = file > 2;
      for (int fd = 0; fd <= 2 && ok; ++fd) {
        ok = ::fstat(fd, &st) == 0 && (closed[fd] == 0 || (st.st_rdev == null.st_rdev && S_ISCHR(st.st_mode)));
        ok = ok && (closed[fd] == 0 || fd == 0 || (::write(fd, "x", 1) == -1 && errno == EBADF));
      }
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

}  // namespace
}  // namespace platform
