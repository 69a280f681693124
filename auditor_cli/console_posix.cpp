// The console, the processors and paths on POSIX.
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "auditor_cli/console.h"

namespace auditor {

bool StandardOutputIsClosed() { return ::fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF; }

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

unsigned ProcessorsAvailable() {
  // The processors of this process's affinity mask (taskset limits them), else all.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

void UseBinaryStandardStreams() {}

const char* PathSeparators() { return "/"; }

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

}  // namespace auditor
