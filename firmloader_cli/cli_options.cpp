// Command-line options of `firmloader`.
#include "firmloader_cli/cli_options.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "firmloader_cli/exit_status.h"
#include "firmloader_cli/terminal_front_end.h"
#include "platform/device/debug_output.h"

namespace firmloader {
namespace {

// The longest wait accepted: a day.
constexpr unsigned kMaxWaitSeconds = 24 * 60 * 60;

// Values getopt_long returns for the options without a short form.
enum : int { kOptJson = 256, kOptStart, kOptVersion };

// The table getopt_long reads. The all-null last entry ends it, and LongOptionsBeginning skips
// that entry by its null name. Options with a short form return their letter; the others return
// kOptJson and the values after it.
constexpr std::array<option, 9> kLongOptions = {{
    {"device", required_argument, nullptr, 'd'},
    {"cmdline", required_argument, nullptr, 'c'},
    {"json", no_argument, nullptr, kOptJson},
    {"dry-run", no_argument, nullptr, 'n'},
    {"wait", required_argument, nullptr, 'w'},
    {"start", no_argument, nullptr, kOptStart},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kOptVersion},
    {nullptr, 0, nullptr, 0},
}};
// ':' first: a missing argument is reported as ':', not '?'.
constexpr const char* kShortOptions = ":d:c:nw:h";

// SECONDS as a decimal number of at most kMaxWaitSeconds.
bool ParseSeconds(std::string_view text, unsigned& seconds) {
  // At most six digits keeps value * 10 from overflowing before the range check. For example,
  // "90000" passes the digit loop but fails the limit of 86400.
  if (text.empty() || text.size() > 6) return false;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > kMaxWaitSeconds) return false;
  seconds = value;
  return true;
}

// The long options whose name begins with prefix.
std::vector<std::string_view> LongOptionsBeginning(std::string_view prefix) {
  std::vector<std::string_view> names;
  for (const option& o : kLongOptions) {
    // Prefix matching mirrors getopt_long's abbreviations: "d" matches both "device" and
    // "dry-run".
    if (o.name != nullptr && std::string_view(o.name).starts_with(prefix)) names.emplace_back(o.name);
  }
  return names;
}

// What getopt_long refused in arg (the element it stopped at), worded as the GNU tools word it.
std::string RefusalOf(std::string_view arg, int result, int optopt) {
  // A short option is named from optopt, the character getopt_long refused, since one element such
  // as "-xn" can bundle several.
  if (!arg.starts_with("--")) {
    std::string flag(1, '-');
    flag.push_back(static_cast<char>(optopt));
    return result == ':' ? "option '" + flag + "' requires an argument" : "unknown option '" + flag + "'";
  }
  // The name stops before any '=', so "--json=1" is looked up as "json".
  const std::string_view name = arg.substr(2, arg.find('=') == std::string_view::npos ? arg.npos : arg.find('=') - 2);
  const std::vector<std::string_view> matches = LongOptionsBeginning(name);
  const bool exact = std::find(matches.begin(), matches.end(), name) != matches.end();
  if (matches.empty()) return "unknown option '--" + std::string(name) + "'";
  // Several matches are ambiguous only when none is exact. For example, "--d" lists '--device' and
  // '--dry-run'.
  if (matches.size() > 1 && !exact) {
    std::string text = "option '--" + std::string(name) + "' is ambiguous; possibilities:";
    for (const std::string_view match : matches) text += " '--" + std::string(match) + "'";
    return text;
  }
  // With one match or an exact one, the refusal is about the value. ':' means a required value is
  // missing; '?' means a value was given to a flag, as in "--json=1".
  const std::string full = "--" + std::string(exact ? name : matches.front());
  if (result == ':') return "option '" + full + "' requires an argument";
  return "option '" + full + "' doesn't allow an argument";
}

}  // namespace

// The default wait, the input limits and the exit-status table are built in from their constants,
// so the text follows them when they change.
std::string HelpText() {
  return "Usage: firmloader [OPTION]... --device=DIR\n"
         "  or:  firmloader --start --device=DIR\n"
         "  or:  firmloader --help | --version\n"
         "Runs FirmLoader on a simulated TZ480 device folder: start-up, image search,\n"
         "quiet update or confirmation dialog, update request and reboot.\n"
         "\n"
         "Options:\n"
         "  -d, --device=DIR     the simulated device folder (shared_args.bin, mis1.bin,\n"
         "                       storage_card/, root/, power.log, trusted_keys/)\n"
         "  -c, --cmdline=TEXT   FirmLoader's command line exactly as the device hands it\n"
         "                       (blanks matter; absent means empty), e.g. \"-q TZ480.PFU\"\n"
         "      --json           print only one JSON object describing the run\n"
         "  -n, --dry-run        run as usual but write nothing to the device folder; the\n"
         "                       report lists the region bytes and the power requests that\n"
         "                       would have been written\n"
         "  -w, --wait=SECONDS   how long to wait for another run on the same device to\n"
         "                       end (default " +
         std::to_string(platform::kDefaultDeviceWait.count()) +
         "; 0 does not wait)\n"
         "      --start          record in power.log that the device has started again\n"
         "                       after the reboot a run asked for, then exit; until then\n"
         "                       the device runs nothing\n"
         "  -h, --help           show this help and exit\n"
         "      --version        show the version and exit\n"
         "\n"
         "Actions on standard input, one per line:\n"
         "  ok        the caption OK button of the confirmation dialog\n"
         "  yes, no   the answers to the factory-reset question\n"
         "  close     close the dialog\n"
         "Blank lines are no action. The end of input closes the dialog, and so do " +
         std::to_string(kMaxIdleActions) + "\nactions in a row that change nothing, " +
         std::to_string(kMaxDialogActions) + " actions in all and " + std::to_string(kMaxInputBytes) +
         " bytes\nof input; a line longer than " + std::to_string(kMaxActionLength) +
         " bytes is one unknown action.\n"
         "\n"
         "A device with key files in trusted_keys/ (*.pem, RSA public keys of 2048 bits\n"
         "or more) installs only packages and images signed by one of them: NAME.sig\n"
         "beside each, as 'openssl dgst -sha256 -sign KEY -out NAME.sig NAME' writes it.\n"
         "\n" +
         common::ExitStatusSection(kExitStatuses);
}

std::optional<std::string> ParseCliOptions(std::span<const char* const> args, CliOptions& options) {
  // getopt_long wants argv as main has it: the program's name first, then writable elements.
  std::vector<std::string> copies = {"firmloader"};
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  // argv points into copies, which must outlive the scan; the trailing null matches the argv that
  // main receives.
  for (std::string& copy : copies) argv.push_back(copy.data());
  argv.push_back(nullptr);

  bool haveDevice = false;
  bool haveCmdline = false;
  bool haveWait = false;
  // With glibc, optind 0 rather than 1 also resets getopt's internal state, so this function can
  // run more than once in one process.
  optind = 0;  // a fresh scan of a new argv
  opterr = 0;  // the refusals are worded below
  const int argc = static_cast<int>(copies.size());
  for (;;) {
    int index = 0;
    // Comparing optind with its value before the call tells the default case whether getopt_long
    // stepped past the refused element.
    const int before = optind;
    const int c = getopt_long(argc, argv.data(), kShortOptions, kLongOptions.data(), &index);
    if (c == -1) break;
    // Options without a value leave optarg null, which is read here as empty text.
    const std::string_view value = optarg != nullptr ? optarg : "";
    switch (c) {
      case 'd':
        // --device, --cmdline and --wait may each appear only once; an empty folder is refused
        // like a missing one.
        if (haveDevice) return std::string("option '--device' given twice");
        if (value.empty()) return std::string("option '--device' requires a folder");
        options.deviceFolder = value;
        haveDevice = true;
        break;
      case 'c':
        if (haveCmdline) return std::string("option '--cmdline' given twice");
        // The command line is converted from UTF-8 into options.commandLine; text that fails the
        // conversion is refused.
        if (!platform::FromUtf8(value, options.commandLine)) return std::string("--cmdline is not valid UTF-8");
        haveCmdline = true;
        break;
      case 'w':
        if (haveWait) return std::string("option '--wait' given twice");
        // ParseSeconds writes waitSeconds only on success, so a refused value leaves it as it was.
        if (!ParseSeconds(value, options.waitSeconds)) {
          return "invalid number of seconds '" + std::string(value) + "' (0 to " + std::to_string(kMaxWaitSeconds) +
                 ")";
        }
        haveWait = true;
        break;
      case 'n':
        options.dryRun = true;
        break;
      case kOptJson:
        options.json = true;
        break;
      case kOptStart:
        options.start = true;
        break;
      case 'h':
        // --help and --version end the scan at once, so later options are not checked and --device
        // is not required.
        options.help = true;
        return std::nullopt;
      case kOptVersion:
        options.version = true;
        return std::nullopt;
      default: {
        // '?' or ':'. A refused element is stepped over, except a short option inside a bundle.
        const int at = optind > before ? optind - 1 : optind;
        return RefusalOf(argv[static_cast<std::size_t>(at)], c, optopt);
      }
    }
  }
  // getopt_long moved the operands behind the options.
  if (optind < argc) return "extra operand '" + std::string(argv[static_cast<std::size_t>(optind)]) + "'";
  // A missing --device is reported only when every option given was accepted.
  if (!haveDevice) return std::string("missing option '--device'");
  return std::nullopt;
}

}  // namespace firmloader
