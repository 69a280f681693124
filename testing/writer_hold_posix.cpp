// WriterHold on POSIX: a child process opens the file for writing and waits.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "testing/test_support.h"

namespace testing_support {

struct WriterHold::Impl {
  pid_t child = -1;
  int release = -1;  // write end of the pipe the child waits on
};

WriterHold::WriterHold(const std::string& path) : impl_(std::make_unique<Impl>()) {
  int ready[2];
  int release[2];
  if (::pipe(ready) != 0) throw std::runtime_error("pipe");
  if (::pipe(release) != 0) throw std::runtime_error("pipe");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    // Child: open for writing, report, then wait until the parent closes the pipe.
    ::close(ready[0]);
    ::close(release[1]);
    const int fd = ::open(path.c_str(), O_WRONLY);
    const char status = fd >= 0 ? 'y' : 'n';
    (void)!::write(ready[1], &status, 1);
    char ignored;
    (void)!::read(release[0], &ignored, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  impl_->child = child;
  impl_->release = release[1];
  char status = 'n';
  const bool got = ::read(ready[0], &status, 1) == 1;
  ::close(ready[0]);
  if (!got || status != 'y') {
    ::close(impl_->release);
    ::waitpid(child, nullptr, 0);
    impl_->child = -1;
    throw std::runtime_error("the helper process cannot open " + path + " for writing");
  }
}

WriterHold::~WriterHold() {
  if (impl_->child > 0) {
    ::close(impl_->release);
    ::waitpid(impl_->child, nullptr, 0);
  }
}

}  // namespace testing_support
