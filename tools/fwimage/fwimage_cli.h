// The fwimage command line: build image files and packages, inspect a file as
// FirmLoader reads it.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace fwtool {

// fwimage --help.
std::string HelpText();

// Runs one fwimage command line (args without the program name): the report
// goes to out, errors to err. Returns the exit status (kExitStatuses).
int RunFwimageCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Writes report to stream and flushes it; status when that worked, else
// kExitOutput with the system's reason on err (a closed or full output).
int DeliverReport(std::string_view report, std::FILE* stream, std::ostream& err, int status);

}  // namespace fwtool
