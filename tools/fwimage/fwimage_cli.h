// The fwimage command line: build image files and packages, inspect a file as
// FirmLoader reads it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace fwtool {

// Runs one fwimage command (args without the program name). Returns the exit status:
// 0 success (for inspect: the file was read, whatever the validation says), 1 a file could
// not be written or read, 2 a usage error.
int RunFwimageCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace fwtool
