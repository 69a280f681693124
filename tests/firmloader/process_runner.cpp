// Process runner on POSIX: the input, output and error streams go through
// temporary files, so no pipe can fill up and block either side.
#include "tests/firmloader/process_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "testing/test_support.h"

namespace e2e {

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                         const Redirects& redirects) {
  testing_support::TempDir io;
  const std::string inPath = io.Write("stdin", input);
  const std::string outPath = io.Join("stdout");
  const std::string errPath = io.Join("stderr");

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = ::open(redirects.stdinPath.empty() ? inPath.c_str() : redirects.stdinPath.c_str(), O_RDONLY);
    const int out = redirects.stdoutPath.empty() ? ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)
                                                 : ::open(redirects.stdoutPath.c_str(), O_WRONLY);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::alarm(kProcessTimeoutSeconds);  // a program that hangs is ended by SIGALRM, which survives exec
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  ProcessResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = io.Read("stdout");
  result.err = io.Read("stderr");
  return result;
}

}  // namespace e2e
