// Command-line options of `firmloader`.
#include "firmloader_cli/cli_options.h"

#include <string_view>

#include "platform/device/debug_output.h"

namespace firmloader {

std::optional<std::string> ParseCliOptions(std::span<const char* const> args, CliOptions& options) {
  bool haveDevice = false;
  bool haveCmdline = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return std::nullopt;
    }
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--device" || arg == "--cmdline") {
      if (i + 1 >= args.size()) return std::string(arg) + " needs a value";
      const std::string_view value = args[++i];
      if (arg == "--device") {
        if (haveDevice) return std::string("--device given twice");
        if (value.empty()) return std::string("--device needs a folder");
        options.deviceFolder = value;
        haveDevice = true;
      } else {
        if (haveCmdline) return std::string("--cmdline given twice");
        if (!platform::FromUtf8(value, options.commandLine)) return std::string("--cmdline is not valid UTF-8");
        haveCmdline = true;
      }
    } else {
      return "unknown argument '" + std::string(arg) + "'";
    }
  }
  if (!haveDevice) return std::string("--device is required");
  return std::nullopt;
}

}  // namespace firmloader
