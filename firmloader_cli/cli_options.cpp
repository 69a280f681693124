// Command-line options of `firmloader`.
#include "firmloader_cli/cli_options.h"

#include <string_view>

#include "platform/device/debug_output.h"

namespace firmloader {
namespace {

// The longest wait accepted: a day.
constexpr unsigned kMaxWaitSeconds = 24 * 60 * 60;

// SECONDS as a decimal number of at most kMaxWaitSeconds.
bool ParseSeconds(std::string_view text, unsigned& seconds) {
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

}  // namespace

std::optional<std::string> ParseCliOptions(std::span<const char* const> args, CliOptions& options) {
  bool haveDevice = false;
  bool haveCmdline = false;
  bool haveWait = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return std::nullopt;
    }
    if (arg == "--version") {
      options.version = true;
      return std::nullopt;
    }
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--dry-run") {
      options.dryRun = true;
    } else if (arg == "--device" || arg == "--cmdline" || arg == "--wait") {
      if (i + 1 >= args.size()) return "option '" + std::string(arg) + "' requires an argument";
      const std::string_view value = args[++i];
      if (arg == "--device") {
        if (haveDevice) return std::string("option '--device' given twice");
        if (value.empty()) return std::string("option '--device' requires a folder");
        options.deviceFolder = value;
        haveDevice = true;
      } else if (arg == "--cmdline") {
        if (haveCmdline) return std::string("option '--cmdline' given twice");
        if (!platform::FromUtf8(value, options.commandLine)) return std::string("--cmdline is not valid UTF-8");
        haveCmdline = true;
      } else {
        if (haveWait) return std::string("option '--wait' given twice");
        if (!ParseSeconds(value, options.waitSeconds)) {
          return "invalid number of seconds '" + std::string(value) + "' (0 to 86400)";
        }
        haveWait = true;
      }
    } else if (arg.starts_with("-")) {
      return "unknown option '" + std::string(arg) + "'";
    } else {
      return "extra operand '" + std::string(arg) + "'";
    }
  }
  if (!haveDevice) return std::string("missing option '--device'");
  return std::nullopt;
}

}  // namespace firmloader
