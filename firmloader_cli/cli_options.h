// Command-line options of the Linux front end `firmloader`.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/simulated/device_lock.h"

namespace firmloader {

// The --help text: usage, options, the actions of the dialog and the exit statuses.
std::string HelpText();

struct CliOptions {
  std::string deviceFolder;    // -d, --device
  std::u16string commandLine;  // -c, --cmdline: FirmLoader's own command line
  bool json = false;           // --json
  bool dryRun = false;         // -n, --dry-run
  unsigned waitSeconds = static_cast<unsigned>(platform::kDefaultDeviceWait.count());  // -w, --wait
  bool start = false;                                                                  // --start
  bool help = false;                                                                   // -h, --help
  bool version = false;                                                                // --version
};

// Reads the arguments after the program name (getopt_long: "--opt=value" and "--opt value",
// bundled short options, "--" ends the options, unambiguous abbreviations of long options);
// the text of a usage error (without the program's name) otherwise.
std::optional<std::string> ParseCliOptions(std::span<const char* const> args, CliOptions& options);

}  // namespace firmloader
