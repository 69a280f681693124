// One audit of a release folder.
#include "auditor_cli/audit.h"

#include <utility>

#include "platform/files/file.h"
#include "verify/run_notes.h"
#include "verify_ui/startup_scan.h"

namespace auditor {

AuditReport Audit(const std::string& directory, DigestProgress* progress, std::vector<std::string> notes,
                  platform::FileSource& files) {
  AuditReport report;
  report.directory = directory;
  report.notes = std::move(notes);
  StartupFindings findings;
  RunStartupScan(directory, report.state, &findings, files);
  try {
    report.result = RunVerification(report.dialog, report.state, directory, progress, report.outcome, files);
  } catch (const platform::CFileException& e) {
    report.error = e.ErrorText();
  }
  for (std::string& note : StartupNotes(findings)) report.notes.push_back(std::move(note));
  for (std::string& note : RunNotes(report.state, report.outcome)) report.notes.push_back(std::move(note));
  return report;
}

}  // namespace auditor
