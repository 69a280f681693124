// Parsing image-auditor's command line.
#include "auditor_cli/cli_options.h"

#include <charconv>

#include "verify/checksum_manifest.h"

namespace auditor {

namespace {

// The most folders digested at once.
constexpr unsigned kMaxJobs = 1024;

// The value of an option that takes one: glued on ("-C DIR" as "-CDIR",
// "--jobs=N") or the next argument. False when there is none.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::size_t prefix, std::string& value) {
  const std::string& arg = args[i];
  if (arg.size() > prefix) {
    value = arg.substr(arg[prefix] == '=' && arg.starts_with("--") ? prefix + 1 : prefix);
    return true;
  }
  if (i + 1 >= args.size()) return false;
  value = args[++i];
  return true;
}

// The option's name as the user wrote it, without a glued-on value.
std::string OptionName(const std::string& arg) {
  if (arg.starts_with("--")) return arg.substr(0, arg.find('='));
  return arg.substr(0, 2);
}

}  // namespace

CliParse ParseCommandLine(const std::vector<std::string>& args) {
  CliParse parse;
  CliOptions& o = parse.options;
  const auto fail = [&](std::string message) {
    parse.error = std::move(message);
    return parse;
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || !arg.starts_with('-')) {
      if (arg.empty()) return fail("a folder name cannot be empty");
      o.folders.push_back(arg);
      continue;
    }
    std::string value;
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--quiet") {
      o.quiet = true;
    } else if (arg == "--no-progress") {
      o.noProgress = true;
    } else if (arg == "-r" || arg == "--recursive") {
      o.recursive = true;
    } else if (arg == "--seal") {
      o.seal = true;
    } else if (arg == "--force") {
      o.force = true;
    } else if (arg.starts_with("-C")) {
      if (!TakeValue(args, i, 2, value)) return fail("option '-C' requires an argument");
      if (value.empty()) return fail("a folder name cannot be empty");
      o.folders.push_back(value);
    } else if (arg.starts_with("-j") || arg == "--jobs" || arg.starts_with("--jobs=")) {
      const std::string name = OptionName(arg);
      if (!TakeValue(args, i, name.size(), value)) return fail("option '" + name + "' requires an argument");
      unsigned jobs = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
      if (error != std::errc() || end != value.data() + value.size() || jobs == 0 || jobs > kMaxJobs) {
        return fail("invalid number of jobs '" + value + "' (1 to " + std::to_string(kMaxJobs) + ")");
      }
      o.jobs = jobs;
    } else if (arg == "--name" || arg.starts_with("--name=")) {
      if (!TakeValue(args, i, 6, value)) return fail("option '--name' requires an argument");
      if (!ChecksumManifest::IsManifestName(value) || value.find_first_of("/\\:") != std::string::npos) {
        return fail("'" + value + "' is not a manifest name (md5cs...txt, in lower case, without a folder)");
      }
      o.manifestName = value;
    } else {
      return fail("unknown option '" + arg + "'");
    }
  }
  if (o.help || o.version) return parse;
  if (!o.seal && (o.force || !o.manifestName.empty())) {
    return fail(std::string("option '") + (o.force ? "--force" : "--name") + "' goes with '--seal'");
  }
  if (o.seal && o.recursive) return fail("options '--seal' and '--recursive' cannot be combined");
  return parse;
}

std::string UsageText() {
  return "Usage: image-auditor [OPTION]... [DIR]...\n"
         "  or:  image-auditor --seal [--force] [--name NAME] [DIR]...\n"
         "Verifies TZ480 firmware release folders against their checksum manifests, each as\n"
         "Image_Auditor does when it is started in the folder and \"Show result\" is pressed.\n"
         "With no DIR, the current folder.\n"
         "\n"
         "  -C DIR          verify DIR (one more folder, as a DIR argument)\n"
         "  -r, --recursive verify every folder under each DIR (itself included) that holds\n"
         "                  a manifest, in sorted order; links to folders are not followed\n"
         "  -j, --jobs N    digest N folders at once (default: the processors available);\n"
         "                  the output is the same as one folder after the other\n"
         "      --json      one JSON object per folder and line on stdout\n"
         "      --quiet     nothing on stdout: the exit status only\n"
         "      --seal      write the folder's checksum manifest (md5cs.txt), then verify it\n"
         "      --force     with --seal: replace an existing manifest of that name\n"
         "      --name NAME with --seal: write the manifest as NAME (md5cs...txt)\n"
         "      --no-progress  no progress line on stderr (shown only on a terminal)\n"
         "  -h, --help      show this text and exit\n"
         "      --version   show the version and exit\n"
         "\n"
         "Notes on what a run found (no manifest, LF line ends, upper-case digests, two files\n"
         "for one image, the name that chose the mode...) go to stderr, or into the JSON.\n"
         "\n"
         "Exit status (the first folder, in the order given, that did not verify):\n"
         "   0  every folder verified (\"SUCCES!!!\")\n"
         "   1  the folder cannot be listed, or a manifest cannot be loaded\n"
         "   2-7  a file is missing: 2 kernel (NK), 3 EBOOT, 4 SBOOT, 5 IPL, 6 merged image,\n"
         "        7 FirmLoader\n"
         "   8-13 a digest differs: 8 kernel (NK), 9 EBOOT, 10 SBOOT, 11 IPL, 12 merged image,\n"
         "        13 FirmLoader\n"
         "  20  a recognised file could not be opened or read (the run was abandoned)\n"
         "  64  usage error\n"
         "  65  --seal refused (the reason on stderr); nothing written\n"
         "  74  the report or the manifest could not be written\n";
}

}  // namespace auditor
