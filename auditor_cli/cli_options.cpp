// Parsing image-auditor's command line.
#include "auditor_cli/cli_options.h"

namespace auditor {

CliParse ParseCommandLine(const std::vector<std::string>& args) {
  CliParse parse;
  CliOptions& o = parse.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--no-progress") {
      o.noProgress = true;
    } else if (arg.starts_with("-C")) {
      // -C DIR or -CDIR; a later -C replaces an earlier one.
      if (arg.size() > 2) {
        o.directory = arg.substr(2);
      } else {
        o.directory = i + 1 < args.size() ? args[++i] : std::string();
      }
      if (o.directory.empty()) {
        parse.error = "option -C needs a folder";
        return parse;
      }
    } else if (arg.starts_with('-')) {
      parse.error = "unknown option " + arg;
      return parse;
    } else {
      parse.error = "unexpected argument " + arg;
      return parse;
    }
  }
  return parse;
}

std::string UsageText() {
  return "Usage: image-auditor [-C DIR] [--json] [--no-progress]\n"
         "Verifies a TZ480 firmware release folder against its checksum manifest, as\n"
         "Image_Auditor does when it is started in the folder and \"Show result\" is pressed.\n"
         "\n"
         "  -C DIR         verify DIR instead of the current directory\n"
         "  --json         write one JSON object with the dialog's state to stdout\n"
         "  --no-progress  no progress line on stderr (shown only on a terminal)\n"
         "  -h, --help     show this text\n"
         "\n"
         "Exit status: the verification result 0-13 (0 = every file matched);\n"
         "20 when a recognised file could not be opened or read; 2 for a usage error.\n";
}

}  // namespace auditor
