// The fwimage command line: build image files and packages, inspect a file as
// FirmLoader reads it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace fwtool {

// Runs one fwimage command (args without the program name). Returns the exit status:
// 0 success (for inspect: the file is accepted), 1 a file could not be read or written or inspect
// refused it, 64 a usage error.
int RunFwimageCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace fwtool
