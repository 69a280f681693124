// Parsing image-auditor's command line.
#include "auditor_cli/cli_options.h"

#include <getopt.h>

#include <charconv>

#include "auditor_cli/exit_status.h"
#include "auditor_cli/printable.h"
#include "verify/checksum_manifest.h"

namespace auditor {

namespace {

// The most folders digested at once.
constexpr unsigned kMaxJobs = 1024;
// The longest name most file systems take (NAME_MAX of Linux, 255 UTF-16 units on Windows).
constexpr std::size_t kMaxNameBytes = 255;

// Values getopt_long returns for options that have no short form.
enum LongOnly : int { kJson = 256, kQuiet, kNoProgress, kSeal, kForce, kName, kVersion, kSign, kTrust };

// '-': DIRs come back in order, as the argument of option 1; ':': a missing
// argument comes back as ':', and getopt prints nothing itself.
constexpr char kShortOptions[] = "-:C:rj:h";
// Each entry maps a long name to its short letter or a LongOnly value. --status shares kQuiet, so
// both set quiet. The all-null entry ends the table, and UnknownOrAmbiguous walks it up to there.
constexpr option kLongOptions[] = {
    {"recursive", no_argument, nullptr, 'r'},
    {"jobs", required_argument, nullptr, 'j'},
    {"json", no_argument, nullptr, kJson},
    {"quiet", no_argument, nullptr, kQuiet},
    {"status", no_argument, nullptr, kQuiet},
    {"seal", no_argument, nullptr, kSeal},
    {"force", no_argument, nullptr, kForce},
    {"name", required_argument, nullptr, kName},
    {"sign", required_argument, nullptr, kSign},
    {"trust", required_argument, nullptr, kTrust},
    {"no-progress", no_argument, nullptr, kNoProgress},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// These are the values whose options take an argument. OptionError uses them to tell a missing
// argument apart from an unknown option.
bool TakesArgument(int value) {
  return value == 'C' || value == 'j' || value == kName || value == kSign || value == kTrust;
}

// The option as the user wrote it, without a value after '='.
std::string Written(const char* arg) {
  // "--bogus=1" gives "--bogus". Without '=', find returns npos and substr keeps the whole text.
  const std::string text = arg;
  return text.substr(0, text.find('='));
}

// The message for an option getopt_long did not take: arg is the argument it stopped at.
std::string UnknownOrAmbiguous(const char* arg) {
  const std::string written = Written(arg);
  if (!written.starts_with("--")) return "unknown option '" + Printable(arg) + "'";
  const std::string name = written.substr(2);
  std::string possibilities;
  int count = 0;
  // Collects, in table order, every long name that starts with what was typed. "--s" matches
  // status, seal and sign.
  for (const option* o = kLongOptions; o->name != nullptr; ++o) {
    if (!std::string(o->name).starts_with(name)) continue;
    possibilities += " '--" + std::string(o->name) + "'";
    ++count;
  }
  // It is ambiguous only when several names match. No match, or an empty name, reports the
  // argument as written, including any "=value", as in "unknown option '--bogus=1'".
  if (count > 1 && !name.empty()) {
    return "option '" + Printable(written) + "' is ambiguous; possibilities:" + possibilities;
  }
  return "unknown option '" + Printable(arg) + "'";
}

// The usage error of getopt_long's answer c ('?' or ':') to the argument at argv[at].
std::string OptionError(int c, int optionValue, const char* arg) {
  // longForm decides whether a message quotes the option as the user wrote it or rebuilds "-x"
  // from optionValue.
  const bool longForm = arg != nullptr && std::string(arg).starts_with("--");
  // optopt of 0 is taken to mean a long option that matched no table entry or several, so the name
  // is worked out again from the text.
  if (optionValue == 0) return UnknownOrAmbiguous(arg != nullptr ? arg : "");
  const std::string shortForm{'-', static_cast<char>(optionValue)};
  // getopt_long answers ':' only because kShortOptions starts with ':'. "-rj" reports "option '-j'
  // requires an argument", and "--jobs" alone reports "--jobs".
  if (TakesArgument(optionValue) && c == ':') {
    return "option '" + Printable(longForm ? Written(arg) : shortForm) + "' requires an argument";
  }
  // known covers every long-only value and the short flags r and h. With the long form,
  // "--rec=yes" reports that "--rec" doesn't allow an argument.
  const bool known = optionValue >= kJson || optionValue == 'r' || optionValue == 'h';
  if (known && longForm) return "option '" + Printable(Written(arg)) + "' doesn't allow an argument";
  // What remains is a short letter missing from kShortOptions. In the bundle "-rx", only "-x" is
  // reported.
  return "unknown option '" + Printable(shortForm) + "'";
}

}  // namespace

bool IsWritableManifestName(const std::string& name) {
  // A slash, backslash or colon would put the manifest in another folder or drive. 255 bytes is
  // the most a single name may take.
  return ChecksumManifest::IsManifestName(name) && name.find_first_of("/\\:") == std::string::npos &&
         name.size() <= kMaxNameBytes;
}

CliParse ParseCommandLine(const std::vector<std::string>& args) {
  CliParse parse;
  CliOptions& o = parse.options;
  // fail stores the message and returns a copy of parse, so each error path returns at once, with
  // any options parsed so far still set.
  const auto fail = [&](std::string message) {
    parse.error = std::move(message);
    return parse;
  };

  // getopt_long reorders argv, so it gets copies; element 0 is the program.
  std::vector<std::string> storage;
  // argv points into storage's strings, so it is built only after storage stops growing and its
  // pointers stay valid.
  storage.reserve(args.size() + 1);
  storage.emplace_back("image-auditor");
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(storage.size() + 1);
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  // opterr = 0 keeps getopt from printing. optind = 0 restarts the scan, so repeated calls in one
  // process, as the tests make, each start over.
  opterr = 0;
  optind = 0;  // a fresh scan (glibc and the BSD getopt of mingw-w64 both take 0 so)
  for (;;) {
    const int c = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    if (c == -1) break;
    // optarg is null for options without an argument, which gives an empty value.
    const std::string value = optarg != nullptr ? optarg : "";
    switch (c) {
      // Because kShortOptions starts with '-', each non-option argument comes back as code 1 with
      // optarg set. That lets DIRs and -C DIRs interleave in the order given.
      case 1:  // a DIR
      case 'C':
        if (value.empty()) return fail("a folder name cannot be empty");
        o.folders.push_back(value);
        break;
      case 'r':
        o.recursive = true;
        break;
      case 'j': {
        unsigned jobs = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
        // from_chars accepts no sign, so "-1" fails, and it reports overflow for "99999999999".
        // The end test rejects trailing text such as "2x". The range test rejects 0 and anything
        // above 1024.
        if (error != std::errc() || end != value.data() + value.size() || jobs == 0 || jobs > kMaxJobs) {
          return fail("invalid number of jobs '" + Printable(value) + "' (1 to " + std::to_string(kMaxJobs) + ")");
        }
        o.jobs = jobs;
        break;
      }
      case kJson:
        o.json = true;
        break;
      case kQuiet:
        o.quiet = true;
        break;
      case kNoProgress:
        o.noProgress = true;
        break;
      case kSeal:
        o.seal = true;
        break;
      case kForce:
        o.force = true;
        break;
      case kName:
        // The form is checked first so a malformed name gets the format message.
        // IsWritableManifestName repeats these tests, so below it only adds the length check.
        if (!ChecksumManifest::IsManifestName(value) || value.find_first_of("/\\:") != std::string::npos) {
          return fail("'" + Printable(value) +
                      "' is not a manifest name (md5cs...txt, in lower case, without a folder)");
        }
        if (!IsWritableManifestName(value)) {
          return fail("the manifest name is longer than " + std::to_string(kMaxNameBytes) + " bytes");
        }
        o.manifestName = value;
        break;
      case kSign:
        if (value.empty()) return fail("a key file name cannot be empty");
        // --sign is taken once, while --trust repeats and collects every file in order.
        if (!o.signKey.empty()) return fail("option '--sign' is given twice");
        o.signKey = value;
        break;
      case kTrust:
        if (value.empty()) return fail("a key file name cannot be empty");
        o.trustKeys.push_back(value);
        break;
      case 'h':
        o.help = true;
        break;
      case kVersion:
        o.version = true;
        break;
      default:  // '?' or ':'
        // argv[optind - 1] is the argument getopt_long stopped at. The bounds guard passes null
        // when optind is 0 or past argc.
        return fail(OptionError(c, optopt, optind > 0 && optind <= argc ? argv[optind - 1] : nullptr));
    }
  }
  // After "--": DIRs only.
  for (int i = optind; i < argc; ++i) {
    // Arguments after "--" are folders even when they start with '-', but an empty one is still
    // refused.
    if (storage[i].empty()) return fail("a folder name cannot be empty");
    o.folders.emplace_back(argv[i]);
  }

  // --help and --version return before the combination checks, so "--help --force" parses without
  // an error.
  if (o.help || o.version) return parse;
  // Only the first offender is named, in the order --force, --name, --sign. "--force --name x"
  // without --seal reports --force.
  if (!o.seal && (o.force || !o.manifestName.empty() || !o.signKey.empty())) {
    const char* option = o.force ? "--force" : !o.manifestName.empty() ? "--name" : "--sign";
    return fail(std::string("option '") + option + "' goes with '--seal'");
  }
  if (o.seal && o.recursive) return fail("options '--seal' and '--recursive' cannot be combined");
  return parse;
}

// The text ends with the exit-status section built from kExitStatuses, so every status code is
// documented in --help.
std::string UsageText() {
  return "Usage: image-auditor [OPTION]... [DIR]...\n"
         "  or:  image-auditor --seal [--force] [--name=NAME] [--sign=KEY] [DIR]...\n"
         "Verifies TZ480 firmware release folders against their checksum manifests, each\n"
         "as Image_Auditor does when it is started in the folder and \"Show result\" is\n"
         "pressed; --seal writes a folder's manifest first. A folder's SHA256SUMS (the\n"
         "form of sha256sum) is checked too, in the same read of each file, and with\n"
         "--trust so is its signature SHA256SUMS.sig ('openssl dgst -sha256 -sign').\n"
         "\n"
         "Options:\n"
         "  -C DIR             verify DIR too (one more folder, as a DIR argument)\n"
         "  -r, --recursive    verify every folder under each DIR (itself included) that\n"
         "                     holds a manifest or a release file, in sorted order; links\n"
         "                     to folders are not followed\n"
         "  -j, --jobs=N       digest N folders at once (default: the processors\n"
         "                     available); the output is that of one folder after another\n"
         "      --json         one JSON object per folder and line on stdout\n"
         "      --quiet        nothing on stdout and no notes: errors and the summary of\n"
         "                     the folders that failed still go to stderr\n"
         "      --status       the same as --quiet\n"
         "      --seal         write the folder's checksum manifest (md5cs.txt) and\n"
         "                     SHA256SUMS when a run would compare every release file\n"
         "                     in it, then verify it\n"
         "      --force        with --seal: replace an existing manifest of that name\n"
         "      --name=NAME    with --seal: write the manifest as NAME (md5cs...txt)\n"
         "      --sign=KEY     with --seal: also write SHA256SUMS.sig, signed with the RSA\n"
         "                     private key in the PEM file KEY ('openssl genrsa')\n"
         "      --trust=PUBKEY\n"
         "                     require SHA256SUMS, signed in SHA256SUMS.sig by the RSA\n"
         "                     public key in the PEM file PUBKEY ('openssl rsa -pubout'),\n"
         "                     to list every file digested with its SHA-256; repeat it\n"
         "                     to trust several keys (a signature by any one will do)\n"
         "      --no-progress  no progress line on stderr (shown only on a terminal)\n"
         "  -h, --help         show this text and exit\n"
         "      --version      show the version and exit\n"
         "\n"
         "With no DIR, the current folder. A DIR naming a manifest (DIR/md5cs.txt) stands\n"
         "for its folder; with --seal, for its folder and the manifest's name.\n"
         "Notes on what a run found (no manifest, LF line ends, upper-case digests, two\n"
         "files for one image, names close to a release file's that are not compared,\n"
         "the name that chose the mode...) go to stderr, or into the JSON. With several\n"
         "folders, the last line on stderr counts the folders verified and failed and\n"
         "names each that failed; the exit status is that of the first folder, in the\n"
         "order given, that did not verify.\n"
         "\n" +
         common::ExitStatusSection(kExitStatuses);
}

}  // namespace auditor
