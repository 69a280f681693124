/*
 * Writes the tools' two fixed messages: a usage error naming the program and pointing at its
 * --help, and the --version line.
 */
#include "common/usage_error.h"

#include "common/version.h"

namespace common {

void WriteUsageError(std::ostream& err, std::string_view program, std::string_view message) {
  err << program << ": " << message << "\nTry '" << program << " --help' for more information.\n";
}

void WriteVersion(std::ostream& out, std::string_view program) { out << program << ' ' << kProjectVersion << '\n'; }

}  // namespace common
