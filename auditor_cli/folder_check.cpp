// Everything image-auditor does for one folder.
#include "auditor_cli/folder_check.h"

#include <vector>

#include "auditor_cli/audit.h"
#include "auditor_cli/exit_status.h"
#include "auditor_cli/printable.h"
#include "auditor_cli/report_format.h"
#include "verify/release_seal.h"
#include "verify_ui/startup_scan.h"

namespace auditor {

namespace {

// "image-auditor: " and, with several folders, the folder the line is about.
std::string Prefix(const std::string& folder, bool several) {
  return several ? "image-auditor: " + Printable(folder) + ": " : std::string("image-auditor: ");
}

}  // namespace

FolderOutput CheckFolder(const std::string& folder, const CliOptions& options, bool several, DigestProgress* progress) {
  FolderOutput output;
  std::vector<std::string> notes;
  if (options.seal) {
    const std::string name = options.manifestName.empty() ? kDefaultManifestName : options.manifestName;
    AuditorState state;
    RunStartupScan(folder, state);
    const SealPlan plan = PlanSeal(folder, state, name, options.force);
    if (!plan.refusal.empty()) {
      output.err = Prefix(folder, several) + "cannot seal the folder: " + Printable(plan.refusal) + "\n";
      output.status = kExitRefused;
      return output;
    }
    std::string error;
    if (!WriteSeal(folder, plan, name, options.force, error)) {
      output.err = Prefix(folder, several) + "cannot write " + Printable(name) + ": " + error + "\n";
      output.status = kExitOutput;
      return output;
    }
    notes.push_back("sealed: wrote the manifest " + name);
  }

  const AuditReport report = Audit(folder, progress, std::move(notes));
  output.status = ExitStatus(report);
  if (!report.result) output.err += "image-auditor: " + Printable(report.error) + "\n";
  if (options.quiet) return output;
  if (options.json) {
    output.out = JsonReport(report);
    return output;
  }
  if (several) output.out = "Folder: " + Printable(folder) + "\n";
  output.out += HumanReport(report);
  for (const std::string& note : report.notes)
    output.err += Prefix(folder, several) + "note: " + Printable(note) + "\n";
  return output;
}

}  // namespace auditor
