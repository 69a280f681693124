// Command-line options of the Linux front end `firmloader`.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace firmloader {

inline constexpr const char* kFirmloaderHelp =
    "usage: firmloader --device DIR [--cmdline TEXT] [--json] [--dry-run] [--wait SECONDS]\n"
    "       firmloader --help | --version\n"
    "Runs FirmLoader on a simulated TZ480 device folder.\n"
    "  --device DIR     the simulated device folder (shared_args.bin, mis1.bin,\n"
    "                   storage_card/, root/, power.log)\n"
    "  --cmdline TEXT   FirmLoader's command line exactly as the device hands it\n"
    "                   (blanks matter; absent means empty), e.g. \"-q TZ480.PFU\"\n"
    "  --json           print only one JSON object describing the run\n"
    "  --dry-run        run as usual but write nothing to the device folder; the\n"
    "                   report lists the region bytes and power requests that\n"
    "                   would have been written\n"
    "  --wait SECONDS   how long to wait for another run on the same device to end\n"
    "                   (default 10; 0 does not wait)\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "Actions on standard input, one per line: ok, yes, no, close; the end of input\n"
    "closes the dialog, and so do 10 actions in a row that change nothing.\n"
    "Exit status:\n"
    "  0   an update was requested and the reboot asked for\n"
    "  3   the run ended without an update request (declined, nothing found,\n"
    "      refused, closed)\n"
    "  4   the shared-arguments region could not be used\n"
    "  64  usage error\n"
    "  74  the report could not be written\n"
    "  75  the device is busy with another run\n";

// How long a run waits for the device by default, in seconds.
inline constexpr unsigned kDefaultWaitSeconds = 10;

struct CliOptions {
  std::string deviceFolder;
  std::u16string commandLine;  // FirmLoader's own command line
  bool json = false;
  bool dryRun = false;
  unsigned waitSeconds = kDefaultWaitSeconds;
  bool help = false;
  bool version = false;
};

// Reads the arguments after the program name; the text of a usage error (without the program's
// name) otherwise.
std::optional<std::string> ParseCliOptions(std::span<const char* const> args, CliOptions& options);

}  // namespace firmloader
