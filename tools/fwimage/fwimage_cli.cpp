/*
 * Runs one fwimage command line in two passes. First the program's own options are parsed up to
 * the action's name; then the rest is parsed again with that action's option table and handed to
 * its command function, which returns the exit status. Every UsageError thrown by either parse, or
 * by an action, is caught in RunFwimageCli and turned into a one-line message with status
 * kExitUsage. The report is only collected in a stream; DeliverReport writes it afterwards, and a
 * failed write or flush replaces the action's status with kExitOutput.
 */
#include "tools/fwimage/fwimage_cli.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>

#include "tools/fwimage/build_commands.h"
#include "tools/fwimage/cli_arguments.h"
#include "tools/fwimage/exit_status.h"
#include "tools/fwimage/inspect_command.h"
#include "tools/fwimage/signature_commands.h"

namespace fwtool {
namespace {

// The program name prefixes error messages and is used by the version line.
constexpr const char* kProgram = "fwimage";

// Only --help and --version are accepted before the action, so "--he" is an unambiguous
// abbreviation here. "-h" works because "help" is in this table.
constexpr std::array<OptionDef, 2> kTopOptions{{{"help", false}, {"version", false}}};

// HelpText appends the exit-status section built from kExitStatuses, so the statuses the help
// lists are the same constants the commands return.
constexpr const char* kHelpBeforeStatuses =
    "Usage: fwimage sboot|eboot|nk [OPTION]... OUT\n"
    "  or:  fwimage package [OPTION]... OUT\n"
    "  or:  fwimage inspect [OPTION]... FILE\n"
    "  or:  fwimage sign --key=KEY [--signature=SIG] FILE\n"
    "  or:  fwimage verify --key=PUB [--key=PUB]... [--signature=SIG] FILE\n"
    "  or:  fwimage --help | --version\n"
    "Writes TZ480 boot and OS image files and firmware packages, or shows what\n"
    "FirmLoader reads from such a file and whether its validation accepts it.\n"
    "Signs a file, or checks its signature, as a device that trusts keys does.\n"
    "\n"
    "Options:\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "Image options (sboot, eboot, nk; unset ones as in an image FirmLoader takes):\n"
    "      --size=N           the file's length\n"
    "      --signature=N      ROM signature at offset 64 (0x43454345)\n"
    "      --toc-address=N    table-of-contents address at offset 68\n"
    "      --toc-offset=N     table-of-contents offset at offset 72\n"
    "      --no-block         leave the information block at offset 256 zero\n"
    "      --hw-revision=TEXT hardware revision (11)\n"
    "      --os-minor=TEXT, --eboot-minor=TEXT, --sboot-minor=TEXT\n"
    "                         minor version of the OS, EBOOT, SBOOT (05)\n"
    "      --os-suffix=TEXT, --eboot-suffix=TEXT, --sboot-suffix=TEXT\n"
    "                         version suffix of the OS, EBOOT, SBOOT (C2)\n"
    "      --magic=TEXT       the block's magic text (TZ_1277560600)\n"
    "      --os-date=Y-M-D, --eboot-date=Y-M-D, --sboot-date=Y-M-D\n"
    "                         build date of the OS, EBOOT, SBOOT (2014-5-14)\n"
    "      --os-year=N, --os-month=N, --os-day=N, --eboot-year=N, --eboot-month=N,\n"
    "      --eboot-day=N, --sboot-year=N, --sboot-month=N, --sboot-day=N\n"
    "                         one part of a build date, also one no date has\n"
    "\n"
    "Package options:\n"
    "      --sboot=FILE, --eboot=FILE, --nk=FILE\n"
    "                         the image files that become the parts, placed in\n"
    "                         this order behind the 48-byte header\n"
    "      --sboot-offset=N, --eboot-offset=N, --nk-offset=N\n"
    "                         the part offset the header names instead\n"
    "      --length=N         cut or extend the package to N bytes\n"
    "\n"
    "Inspect options:\n"
    "      --kind=KIND        validate as sboot, eboot, nk, package or a kind\n"
    "                         number 0..8; without it the name decides, compared\n"
    "                         without regard to case: TZ*.PFU package (8),\n"
    "                         SBOOT*.OUT sboot (0), EBOOT*.OUT eboot (2), NK*.OUT\n"
    "                         nk (6), SBOOT.NB0 (1), EBOOT.OUT (3), IPL*.OUT (4),\n"
    "                         IPL.NB0 (5), NK.OUT (7)\n"
    "      --revision=R       the hardware revision the running device reports\n"
    "                         (shown only: the validations accept any revision in\n"
    "                         their list, \"10\" or \"11\")\n"
    "      --new-lcd          validate for a device with the new display panel\n"
    "      --key=PUB          also check FILE.sig as a device trusting the RSA\n"
    "                         public key PUB does (repeatable): refused unless\n"
    "                         one of the keys made it over the whole file\n"
    "\n"
    "Signature options (sign, verify):\n"
    "      --key=KEY          sign: the RSA private key, PEM, not encrypted\n"
    "                         ('openssl genrsa 3072'); verify: an RSA public\n"
    "                         key, PEM ('openssl rsa -pubout'), repeatable: the\n"
    "                         signature is valid when one of them made it\n"
    "      --signature=SIG    the signature file (FILE.sig): the raw bytes of an\n"
    "                         RSA PKCS #1 v1.5 signature over the SHA-256 of\n"
    "                         the whole file, as 'openssl dgst -sha256 -sign'\n"
    "                         writes it and 'openssl dgst -sha256 -verify'\n"
    "                         checks it; keys of 2048 to 16384 bits\n"
    "\n"
    "Numbers are decimal or 0x-prefixed hexadecimal; a TEXT is written as given,\n"
    "up to its field's width. Options may come before or after the file, and any\n"
    "unambiguous beginning of an option's name serves. Only regular files are\n"
    "read: a package's parts of at most 4 GiB, key files of at most 64 KiB. OUT,\n"
    "or a signature, is written to a temporary file in its folder that is renamed\n"
    "into place once complete: never through a symbolic link, into a pipe or over\n"
    "a folder. Control bytes in file names are shown as \\xhh.\n"
    "\n";

// The action named first on the command line, with its options.
int RunAction(const std::string& action, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The three image actions share one option table and one build function; they differ only in the
  // ImageType passed on.
  const bool image = action == "sboot" || action == "eboot" || action == "nk";
  std::span<const OptionDef> known;
  if (image) {
    known = ImageOptionDefs();
  } else if (action == "package") {
    known = PackageOptionDefs();
  } else if (action == "inspect") {
    known = InspectOptionDefs();
  } else if (action == "sign") {
    known = SignOptionDefs();
  } else if (action == "verify") {
    known = VerifyOptionDefs();
  } else {
    // A first operand that begins with '-', such as one given after "--", is reported as an
    // unknown option rather than an unknown action.
    if (action.starts_with('-')) throw UsageError("unknown option '" + action + "'");
    throw UsageError("unknown action '" + action + "'");
  }
  // This second parse uses the default anywhere mode, so options may follow OUT. An option
  // belonging to a different action is refused here as unknown.
  const Options options = ParseOptions(args, known);
  // --help given after an action prints the same full help as it does at the top level, and
  // nothing else is done.
  if (options.Has("--help")) {
    out << HelpText();
    return kExitSuccess;
  }
  if (action == "sboot") return BuildImageCommand(ImageType::sboot, options, out, err);
  if (action == "eboot") return BuildImageCommand(ImageType::eboot, options, out, err);
  if (action == "nk") return BuildImageCommand(ImageType::nk, options, out, err);
  if (action == "package") return BuildPackageCommand(options, out, err);
  if (action == "sign") return SignCommand(options, out, err);
  if (action == "verify") return VerifyCommand(options, out, err);
  // Only inspect can reach this line, because every other unknown name threw above.
  return InspectCommand(options, out, err);
}

}  // namespace

std::string HelpText() { return kHelpBeforeStatuses + common::ExitStatusSection(kExitStatuses); }

int RunFwimageCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Only UsageError is caught; any other exception passes out of this function.
  try {
    // The program's own options end at the action's name.
    const Options top = ParseOptions(args, kTopOptions, Operands::endOptions);
    // --help is checked before --version, so a command line with both prints the help.
    if (top.Has("--help")) {
      out << HelpText();
      return kExitSuccess;
    }
    if (top.Has("--version")) {
      common::WriteVersion(out, kProgram);
      return kExitSuccess;
    }
    // Reached for an empty command line and for a bare "--".
    if (top.positional.empty()) throw UsageError("missing action (sboot, eboot, nk, package, inspect, sign or verify)");
    // The arguments after the action's name are copied and passed on; they still include any
    // options, which RunAction parses.
    return RunAction(top.positional[0], std::vector<std::string>(top.positional.begin() + 1, top.positional.end()), out,
                     err);
  } catch (const UsageError& e) {
    // Produces the "fwimage: <message>" line followed by the pointer to --help, as the usage tests
    // expect.
    common::WriteUsageError(err, kProgram, e.what());
    return kExitUsage;
  }
}

int DeliverReport(std::string_view report, std::FILE* stream, std::ostream& err, int status) {
  // errno is cleared first, so a failed write that sets no errno leaves error at 0 and the message
  // falls back to EIO.
  errno = 0;
  const bool written = std::fwrite(report.data(), 1, report.size(), stream) == report.size();
  // errno is captured straight after fwrite, before fflush can overwrite it.
  int error = written ? 0 : errno;
  // The flush is needed because a buffered stream may accept the bytes and fail only when it
  // flushes (as /dev/full does). Its errno is kept only if fwrite reported nothing, so the first
  // failure's reason wins.
  if (std::fflush(stream) != 0 && error == 0) error = errno;
  // ferror also catches an error flag set by earlier writes to the stream, even when this write
  // and flush returned success.
  if (written && error == 0 && std::ferror(stream) == 0) return status;
  // EIO is used when only the stream's error flag, and no errno, records the failure.
  err << kProgram << ": cannot write the report: " << std::strerror(error != 0 ? error : EIO) << '\n';
  return kExitOutput;
}

}  // namespace fwtool
