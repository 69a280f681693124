// The command line of image-auditor.
#pragma once

#include <string>
#include <vector>

namespace auditor {

struct CliOptions {
  std::vector<std::string> folders;    // DIR arguments and -C DIR, in the order given; none: the current folder
  bool recursive = false;              // -r, --recursive
  unsigned jobs = 0;                   // -j, --jobs; 0: the processors available
  bool json = false;                   // --json
  bool quiet = false;                  // --quiet, --status
  bool seal = false;                   // --seal
  bool force = false;                  // --force
  std::string manifestName;            // --name; empty: none given
  std::string signKey;                 // --sign: the private key to sign SHA256SUMS with; empty: none
  std::vector<std::string> trustKeys;  // --trust, each given: public keys one of which must have signed SHA256SUMS
  bool noProgress = false;             // --no-progress
  bool help = false;                   // -h, --help
  bool version = false;                // --version
};

// Outcome of parsing: the options, or the message of a usage error.
struct CliParse {
  CliOptions options;
  std::string error;  // empty when the command line is valid
};

// Parses the arguments after the program name with getopt_long: long options
// as --opt=value or --opt value and abbreviated where unambiguous, short ones
// bundled (-rj2), "--" ends the options; DIRs and options in any order.
CliParse ParseCommandLine(const std::vector<std::string>& args);

// True when name can be written as a manifest: a manifest name, without a
// folder, short enough for any file system.
bool IsWritableManifestName(const std::string& name);

// The --help text: usage, every option and every exit status; ends in a line end.
std::string UsageText();

}  // namespace auditor
