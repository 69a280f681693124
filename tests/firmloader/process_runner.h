// Runs a program with given arguments and standard input and collects its
// exit status, standard output and standard error.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
  int exitCode = -1;  // -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Where a program's standard streams go instead of temporary files, when not empty.
struct Redirects {
  std::string stdinPath;   // read instead of input
  std::string stdoutPath;  // written instead of collected (out stays empty)
};

// A program that has not ended after this many seconds is killed (exit code -1).
inline constexpr unsigned kProcessTimeoutSeconds = 60;

// Runs program with args (argv[1..]); input is fed to its standard input.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                         const Redirects& redirects = {});

}  // namespace e2e
