// Command-line options of the Linux front end `firmloader`.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace firmloader {

inline constexpr const char* kFirmloaderUsage =
    "usage: firmloader --device DIR [--cmdline TEXT] [--json]\n"
    "  --device DIR    the simulated device folder (shared_args.bin, mis1.bin,\n"
    "                  storage_card/, root/, power.log)\n"
    "  --cmdline TEXT  FirmLoader's command line exactly as the device hands it\n"
    "                  (blanks matter; absent means empty), e.g. \"-q TZ480.PFU\"\n"
    "  --json          print only one JSON object describing the run\n"
    "Actions on standard input, one per line: ok, yes, no, close; end of input closes.\n";

struct CliOptions {
  std::string deviceFolder;
  std::u16string commandLine;  // FirmLoader's own command line
  bool json = false;
  bool help = false;
};

// Reads the arguments after the program name; an error text for a usage error.
std::optional<std::string> ParseCliOptions(std::span<const char* const> args, CliOptions& options);

}  // namespace firmloader
