// A child process without root's privileges, for tests of permissions.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/test_support.h"

namespace testing_support {

// A failed fork gives -1, and so does a child that ends by a signal.
int RunUnprivileged(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // Groups and gid are dropped before setuid, because a process that is no longer root could not
    // change them afterwards. A failure exits with 125 without running body.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(125);
    }
    ::_exit(body() & 0xff);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testing_support
