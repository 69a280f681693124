// Everything image-auditor does for one folder.
#include "auditor_cli/folder_check.h"

#include <vector>

#include "auditor_cli/audit.h"
#include "auditor_cli/exit_status.h"
#include "auditor_cli/printable.h"
#include "auditor_cli/report_format.h"
#include "platform/files/file_writer.h"
#include "platform/files/folder_lock.h"
#include "verify/release_seal.h"
#include "verify/result_text.h"
#include "verify_ui/startup_scan.h"

namespace auditor {

namespace {

constexpr char kProgram[] = "image-auditor: ";

// "image-auditor: " and, with several folders, the folder the line is about.
std::string Prefix(const std::string& folder, bool several) {
  return several ? kProgram + Printable(folder) + ": " : std::string(kProgram);
}

// Seals folder as target asks; false with output's status and errors set
// when it was refused or could not be written.
bool Seal(const CheckTarget& target, const CliOptions& options, bool several, std::vector<std::string>& notes,
          FolderOutput& output) {
  const std::string& folder = target.folder;
  const std::string& name = target.manifestName;
  const auto refuse = [&](int status, const std::vector<std::string>& reasons, const char* what) {
    for (const std::string& reason : reasons) output.err += Prefix(folder, several) + what + Printable(reason) + "\n";
    output.status = status;
    output.failure = status == kExitRefused ? "seal refused" : "manifest not written";
    return false;
  };

  // Held from the plan to the rename: a second seal of the folder meanwhile is refused.
  platform::FolderLock lock;
  std::string error;
  switch (lock.TryLock(folder, error)) {
    case platform::LockResult::busy:
      return refuse(kExitRefused, {"another image-auditor is sealing it now: try again when that has finished"},
                    "cannot seal the folder: ");
    case platform::LockResult::unavailable:
      notes.push_back("the folder cannot be locked (" + error + "): a seal of it at the same time would go unseen");
      break;
    case platform::LockResult::locked:
      break;
  }

  AuditorState state;
  StartupFindings findings;
  RunStartupScan(folder, state, &findings);
  const SealPlan plan = PlanSeal(folder, state, name, options.force, findings.mergedBy);
  if (!plan.refusals.empty()) return refuse(kExitRefused, plan.refusals, "cannot seal the folder: ");

  switch (platform::WriteFileInPlace(folder, name, plan.manifest, options.force, error)) {
    case platform::WriteFailure::none:
      notes.push_back("sealed: wrote the manifest " + name);
      return true;
    case platform::WriteFailure::exists:
      return refuse(kExitRefused, {"a manifest " + name + " appeared meanwhile (" + error + ")"},
                    "cannot seal the folder: ");
    case platform::WriteFailure::notRegular:
      return refuse(kExitRefused, {name + " cannot be replaced: " + error}, "cannot seal the folder: ");
    case platform::WriteFailure::system:
      break;
  }
  return refuse(kExitOutput, {name + ": " + error}, "cannot write ");
}

// Why a verification failed, for the summary.
std::string FailureOf(const AuditReport& report) {
  if (!report.result) return "no result: the run was abandoned";
  return ResultText(*report.result);
}

// The errors among a report's findings, which --quiet keeps: why the folder or a manifest could not be read.
std::vector<std::string> Errors(const AuditReport& report) {
  std::vector<std::string> errors;
  if (report.result && !report.outcome.listed)
    errors.push_back("the folder cannot be listed: " + report.outcome.listError);
  if (!report.outcome.failedManifest.empty()) {
    errors.push_back("the manifest " + report.outcome.failedManifest +
                     " cannot be loaded: " + report.outcome.manifestError);
  }
  return errors;
}

}  // namespace

FolderOutput CheckOne(const CheckTarget& target, const CliOptions& options, bool several, DigestProgress* progress) {
  FolderOutput output;
  if (!target.error.empty()) {
    output.name = target.shown;
    output.err = kProgram + Printable(target.shown) + ": " + Printable(target.error) + "\n";
    output.status = target.status;
    output.failure = target.error;
    return output;
  }
  const std::string& folder = target.folder;
  output.name = folder;
  std::vector<std::string> notes = target.notes;
  if (options.seal && !Seal(target, options, several, notes, output)) {
    std::string noted;
    if (!options.quiet) {
      for (const std::string& note : notes) noted += Prefix(folder, several) + "note: " + Printable(note) + "\n";
    }
    output.err.insert(0, noted);
    return output;
  }

  const AuditReport report = Audit(folder, progress, std::move(notes));
  output.status = ExitStatus(report);
  if (output.status != kExitVerified) output.failure = FailureOf(report);
  if (!report.result) output.err += kProgram + Printable(report.error) + "\n";
  if (options.quiet) {
    for (const std::string& error : Errors(report)) output.err += Prefix(folder, several) + Printable(error) + "\n";
    return output;
  }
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
