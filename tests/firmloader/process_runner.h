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

// Runs program with args (argv[1..]); input is fed to its standard input.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& input);

}  // namespace e2e
