// Usage errors of the command-line tools, worded as the GNU core utilities word them.
#pragma once

#include <ostream>
#include <string_view>

namespace common {

// Exit status of a usage error (BSD sysexits' EX_USAGE).
inline constexpr int kExitUsage = 64;

// Writes "PROGRAM: MESSAGE" and "Try 'PROGRAM --help' for more information." to err.
void WriteUsageError(std::ostream& err, std::string_view program, std::string_view message);

// Writes "PROGRAM VERSION" and a line ending to out, for --version.
void WriteVersion(std::ostream& out, std::string_view program);

}  // namespace common
