#include "auditor_cli/audit.h"

#include "platform/files/file.h"
#include "verify_ui/startup_scan.h"

namespace auditor {

AuditReport Audit(const std::string& directory, DigestProgress* progress) {
  AuditReport report;
  report.directory = directory;
  RunStartupScan(directory, report.state);
  try {
    report.result = RunVerification(report.dialog, report.state, directory, progress, report.outcome);
  } catch (const platform::CFileException& e) {
    report.error = e.ErrorText();
  }
  return report;
}

}  // namespace auditor
