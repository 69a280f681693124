// Everything image-auditor does for one folder.
#include "auditor_cli/folder_check.h"

#include <memory>
#include <vector>

#include "auditor_cli/audit.h"
#include "auditor_cli/exit_status.h"
#include "auditor_cli/printable.h"
#include "auditor_cli/report_format.h"
#include "platform/files/directory_listing.h"
#include "platform/files/file_writer.h"
#include "platform/files/folder_lock.h"
#include "platform/files/path_info.h"
#include "verify/release_seal.h"
#include "verify/result_text.h"
#include "verify/sha256_list.h"
#include "verify/strong_digester.h"
#include "verify_ui/startup_scan.h"

namespace auditor {

namespace {

constexpr char kProgram[] = "image-auditor: ";

// "image-auditor: " and, with several folders, the folder the line is about.
std::string Prefix(const std::string& folder, bool several) {
  return several ? kProgram + Printable(folder) + ": " : std::string(kProgram);
}

// One file a seal writes: its name in the folder and its bytes.
struct SealFile {
  std::string name;
  std::string bytes;
};

// Why a seal that --seal alone would write cannot go with the SHA-256 list:
// SHA256SUMS or SHA256SUMS.sig is there and may not be replaced, or a
// signature there would no longer sign the new list.
std::vector<std::string> ListRefusals(const std::string& folder, bool force, bool signing) {
  std::vector<std::string> refusals;
  const auto exists = [&](const char* name) {
    return platform::InspectPath(platform::JoinPath(folder, name)).kind != platform::PathKind::missing;
  };
  if (!force && exists(kSha256ListName)) {
    refusals.push_back(std::string(kSha256ListName) + " exists already (--force replaces it)");
  }
  if (exists(kListSignatureName)) {
    if (!force) {
      refusals.push_back(std::string(kListSignatureName) + " exists already (--force with --sign KEY replaces it)");
    } else if (!signing) {
      refusals.push_back(std::string(kListSignatureName) + " would no longer sign the new " + kSha256ListName +
                         ": give --sign KEY to sign it again, or remove it");
    }
  }
  return refusals;
}

// The files a seal writes: the manifest, SHA256SUMS of the files digested (in
// the manifest's order) and, when keys sign, SHA256SUMS.sig over it.
std::vector<SealFile> SealFiles(const std::string& manifestName, const SealPlan& plan, const StrongDigester& digester,
                                const AuditKeys& keys) {
  std::vector<SealFile> files = {{manifestName, plan.manifest},
                                 {kSha256ListName, FormatSha256List(digester.Digested())}};
  if (keys.Signing()) {
    const std::vector<std::uint8_t> signature = keys.Sign(crypto::Sha256::Of(std::string_view(files[1].bytes)));
    files.push_back({kListSignatureName, std::string(signature.begin(), signature.end())});
  }
  return files;
}

// Writes every file through a temporary file that is synced and renamed into
// place, each renamed only once all are written; the name of the file that
// failed in failed.
platform::WriteFailure WriteAll(const std::string& folder, const std::vector<SealFile>& files, bool replace,
                                std::string& failed, std::string& error) {
  std::vector<std::unique_ptr<platform::OutputFile>> outputs;
  for (const SealFile& file : files) {
    failed = file.name;
    outputs.push_back(std::make_unique<platform::OutputFile>());
    const platform::WriteFailure opened = outputs.back()->Open(folder, file.name, replace, error);
    if (opened != platform::WriteFailure::none) return opened;
    if (!outputs.back()->Write(file.bytes, error)) return platform::WriteFailure::system;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    failed = files[i].name;
    const platform::WriteFailure committed = outputs[i]->Commit(error);
    if (committed != platform::WriteFailure::none) return committed;
  }
  return platform::WriteFailure::none;
}

// Seals folder as target asks; false with output's status and errors set
// when it was refused or could not be written.
bool Seal(const CheckTarget& target, const CliOptions& options, const AuditKeys& keys, bool several,
          std::vector<std::string>& notes, FolderOutput& output) {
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
  StrongDigester digester;
  const SealPlan plan = PlanSeal(folder, state, name, options.force, findings.mergedBy, &digester);
  std::vector<std::string> refusals = plan.refusals;
  for (std::string& refusal : ListRefusals(folder, options.force, keys.Signing())) {
    refusals.push_back(std::move(refusal));
  }
  if (!refusals.empty()) return refuse(kExitRefused, refusals, "cannot seal the folder: ");

  const std::vector<SealFile> files = SealFiles(name, plan, digester, keys);
  std::string failed;
  switch (WriteAll(folder, files, options.force, failed, error)) {
    case platform::WriteFailure::none:
      notes.push_back("sealed: wrote the manifest " + name + (keys.Signing() ? ", " : " and ") + kSha256ListName +
                      (keys.Signing() ? " and " + std::string(kListSignatureName) + ", signed by the key " +
                                            keys.SignerFingerprint()
                                      : ""));
      return true;
    case platform::WriteFailure::exists:
      return refuse(kExitRefused,
                    {(failed == name ? "a manifest " : "") + failed + " appeared meanwhile (" + error + ")"},
                    "cannot seal the folder: ");
    case platform::WriteFailure::notRegular:
      return refuse(kExitRefused, {failed + " cannot be replaced: " + error}, "cannot seal the folder: ");
    case platform::WriteFailure::system:
      break;
  }
  return refuse(kExitOutput, {failed + ": " + error}, "cannot write ");
}

// Why a verification failed, for the summary.
std::string FailureOf(const AuditReport& report) {
  if (!report.result) return "no result: the run was abandoned";
  const int status = ExitStatus(report);
  if (status == kExitUntrusted) return "not trusted: " + report.listCheck->reasons.front();
  if (status == kExitListDiffers) return report.listCheck->reasons.front();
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

// Why the folder fails the check of SHA256SUMS, one line each: always on stderr.
std::vector<std::string> ListFailures(const AuditReport& report) {
  std::vector<std::string> lines;
  if (!report.listCheck || report.listCheck->failure == ListFailure::kNone) return lines;
  const bool untrusted = report.listCheck->failure == ListFailure::kUntrusted;
  for (const std::string& reason : report.listCheck->reasons)
    lines.push_back((untrusted ? "not trusted: " : "") + reason);
  return lines;
}

}  // namespace

FolderOutput CheckOne(const CheckTarget& target, const CliOptions& options, const AuditKeys& keys, bool several,
                      DigestProgress* progress) {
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
  if (options.seal && !Seal(target, options, keys, several, notes, output)) {
    std::string noted;
    if (!options.quiet) {
      for (const std::string& note : notes) noted += Prefix(folder, several) + "note: " + Printable(note) + "\n";
    }
    output.err.insert(0, noted);
    return output;
  }

  const AuditReport report = Audit(folder, progress, std::move(notes), &keys);
  output.status = ExitStatus(report);
  if (output.status != kExitVerified) output.failure = FailureOf(report);
  if (!report.result) output.err += kProgram + Printable(report.error) + "\n";
  std::string failures;
  for (const std::string& line : ListFailures(report)) failures += Prefix(folder, several) + Printable(line) + "\n";
  if (options.quiet) {
    for (const std::string& error : Errors(report)) output.err += Prefix(folder, several) + Printable(error) + "\n";
    output.err += failures;
    return output;
  }
  if (options.json) {
    output.out = JsonReport(report);
    output.err += failures;
    return output;
  }
  if (several) output.out = "Folder: " + Printable(folder) + "\n";
  output.out += HumanReport(report);
  for (const std::string& note : report.notes)
    output.err += Prefix(folder, several) + "note: " + Printable(note) + "\n";
  output.err += failures;
  return output;
}

}  // namespace auditor
