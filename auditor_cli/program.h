// image-auditor from its arguments to its exit status.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace auditor {

// Where the program's bytes go, and what it knows of the machine.
struct ProgramIo {
  std::function<void(std::string_view)> out;  // standard output
  std::function<void(std::string_view)> err;  // standard error
  std::ostream* terminal = nullptr;           // standard error when it is a terminal: the progress line
  unsigned processors = 1;                    // the default number of jobs
};

// Runs image-auditor with the arguments after the program name and returns
// its exit status (the first folder's, in the order given, that did not verify).
int RunImageAuditor(const std::vector<std::string>& args, const ProgramIo& io);

}  // namespace auditor
