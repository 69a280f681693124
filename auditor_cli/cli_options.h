// The command line of image-auditor.
#pragma once

#include <string>
#include <vector>

namespace auditor {

struct CliOptions {
  std::string directory;    // -C DIR; empty: the current directory
  bool json = false;        // --json
  bool noProgress = false;  // --no-progress
  bool help = false;        // -h, --help
};

// Outcome of parsing: the options, or the text of a usage error.
struct CliParse {
  CliOptions options;
  std::string error;  // empty when the command line is valid
};

// Parses the arguments after the program name.
CliParse ParseCommandLine(const std::vector<std::string>& args);

// The usage text, ending in a line end.
std::string UsageText();

}  // namespace auditor
