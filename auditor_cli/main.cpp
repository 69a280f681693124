// image-auditor: verifies a release folder as Image_Auditor's "Show result" does.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "auditor_cli/audit.h"
#include "auditor_cli/cli_options.h"
#include "auditor_cli/report_format.h"
#include "auditor_cli/terminal_progress.h"
#include "platform/files/directory_listing.h"

namespace auditor {
namespace {

int Main(const std::vector<std::string>& args) {
  const CliParse parse = ParseCommandLine(args);
  if (!parse.error.empty()) {
    std::cerr << "image-auditor: " << parse.error << "\n" << UsageText();
    return kExitUsage;
  }
  const CliOptions& options = parse.options;
  if (options.help) {
    std::cout << UsageText();
    return 0;
  }

  // The folder as an absolute path, like the dialog's working directory.
  std::string folder = options.directory;
  if (folder.empty() || folder.front() != '/') {
    std::string current = platform::CurrentDirectory();
    if (current.empty()) current.assign(1, '.');  // an unreadable working directory: list "." anyway
    folder = folder.empty() ? current : platform::JoinPath(current, folder);
  }

  TerminalProgress terminal(std::cerr);
  const bool showProgress = !options.noProgress && ::isatty(STDERR_FILENO) == 1;
  const AuditReport report = Audit(folder, showProgress ? &terminal : nullptr);

  if (!report.result) std::cerr << "image-auditor: " << report.error << "\n";
  std::cout << (options.json ? JsonReport(report) : HumanReport(report)) << std::flush;
  return ExitStatus(report);
}

}  // namespace
}  // namespace auditor

int main(int argc, char** argv) { return auditor::Main(std::vector<std::string>(argv + 1, argv + argc)); }
