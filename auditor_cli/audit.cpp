// One audit of a release folder.
#include "auditor_cli/audit.h"

#include <utility>

#include "platform/files/file.h"
#include "verify/run_notes.h"
#include "verify/strong_digester.h"
#include "verify_ui/startup_scan.h"

namespace auditor {

// The start-up scan runs first and fills report.state, which the verification run then reads and
// updates; the scan's findings become notes only after the run.
AuditReport Audit(const std::string& directory, DigestProgress* progress, std::vector<std::string> notes,
                  const AuditKeys* keys, platform::FileSource& files) {
  AuditReport report;
  report.directory = directory;
  report.notes = std::move(notes);
  StartupFindings findings;
  RunStartupScan(directory, report.state, &findings, files);
  // The list is read before the run, so that each file is read once for both digests.
  const SignedList list = ReadSignedList(directory, files);
  const bool trusting = keys != nullptr && keys->Trusting();
  StrongDigester digester(files);
  try {
    // The strong digester is passed only when SHA256SUMS was read, so a folder without a readable
    // list gets no SHA-256 taken during the run.
    report.result = RunVerification(report.dialog, report.state, directory, progress, report.outcome,
                                    list.listRead ? &digester : nullptr, files);
  } catch (const platform::CFileException& e) {
    report.error = e.ErrorText();
  }
  for (std::string& note : StartupNotes(findings)) report.notes.push_back(std::move(note));
  for (std::string& note : RunNotes(report.state, report.outcome)) report.notes.push_back(std::move(note));
  // Without keys, the signature is judged against an empty key set, and trusting stays false.
  if (list.Present() || trusting) {
    const crypto::SignatureVerdict verdict =
        keys != nullptr ? keys->Judge(list) : JudgeSignature(list, crypto::TrustedKeys{});
    report.listCheck = CheckAgainstList(list, verdict, trusting, report.outcome, digester.Digested());
    for (const std::string& note : report.listCheck->notes) report.notes.push_back(note);
  }
  return report;
}

}  // namespace auditor
