#include "tools/fwimage/fwimage_cli.h"

#include <exception>

#include "common/usage_error.h"
#include "tools/fwimage/build_commands.h"
#include "tools/fwimage/cli_arguments.h"
#include "tools/fwimage/inspect_command.h"

namespace fwtool {
namespace {

constexpr const char* kProgram = "fwimage";

constexpr const char* kHelp =
    "usage:\n"
    "  fwimage sboot|eboot|nk OUT [image options]\n"
    "  fwimage package OUT [--sboot FILE] [--eboot FILE] [--nk FILE]\n"
    "                      [--sboot-offset N] [--eboot-offset N] [--nk-offset N] [--length N]\n"
    "  fwimage inspect FILE [--kind sboot|eboot|nk|package|0..8] [--revision R] [--new-lcd]\n"
    "  fwimage --help | --version\n"
    "image options (unset ones give an image FirmLoader accepts):\n"
    "  --size N --signature N --toc-address N --toc-offset N --no-block\n"
    "  --hw-revision T --os-minor T --eboot-minor T --sboot-minor T\n"
    "  --os-suffix T --sboot-suffix T --eboot-suffix T --magic T\n"
    "  --os-date Y-M-D --eboot-date Y-M-D --sboot-date Y-M-D\n"
    "  --os-year N --os-month N --os-day N --eboot-year N --eboot-month N\n"
    "  --eboot-day N --sboot-year N --sboot-month N --sboot-day N\n"
    "inspect options:\n"
    "  --kind K       the image kind to validate as; without it the file name decides:\n"
    "                 TZ*.PFU package (8), SBOOT*.OUT sboot (0), EBOOT*.OUT eboot (2),\n"
    "                 NK*.OUT nk (6), SBOOT.NB0 (1), EBOOT.OUT (3), IPL*.OUT (4),\n"
    "                 IPL.NB0 (5), NK.OUT (7); names compare without regard to case\n"
    "  --revision R   the hardware revision the running device reports (shown only:\n"
    "                 the validations accept any revision in their list, \"10\" or \"11\")\n"
    "  --new-lcd      validate for a device fitted with the new display panel\n"
    "numbers are decimal or 0x-prefixed hexadecimal; only regular files are read.\n"
    "exit status:\n"
    "  0   written; inspect: the file is accepted\n"
    "  1   a file could not be read or written, or is not a regular file;\n"
    "      inspect: the file is refused\n"
    "  64  usage error\n";

}  // namespace

int RunFwimageCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError("missing command");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h") {
      out << kHelp;
      return 0;
    }
    if (command == "--version") {
      common::WriteVersion(out, kProgram);
      return 0;
    }
    if (command == "sboot") return BuildImageCommand(ImageType::sboot, args, out);
    if (command == "eboot") return BuildImageCommand(ImageType::eboot, args, out);
    if (command == "nk") return BuildImageCommand(ImageType::nk, args, out);
    if (command == "package") return BuildPackageCommand(args, out);
    if (command == "inspect") return InspectCommand(args, out, err);
    if (command.rfind('-', 0) == 0) throw UsageError("unknown option '" + command + "'");
    throw UsageError("unknown command '" + command + "'");
  } catch (const UsageError& e) {
    common::WriteUsageError(err, kProgram, e.what());
    return common::kExitUsage;
  } catch (const std::exception& e) {
    err << kProgram << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace fwtool
