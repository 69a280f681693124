// One audit of a release folder: the dialog's start-up scan, then one run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "auditor_cli/audit_keys.h"
#include "auditor_cli/dialog_record.h"
#include "platform/files/file_source.h"
#include "verify/list_check.h"
#include "verify/verification_run.h"

namespace auditor {

struct AuditReport {
  std::string directory;               // the folder audited
  AuditorState state;                  // after the start-up scan and the run
  std::optional<VerifyResult> result;  // none when the run was abandoned
  std::string error;                   // the file exception's text when abandoned
  DialogRecord dialog;                 // the fields and caption as the run left them
  RunOutcome outcome;                  // slot texts and verdicts
  std::vector<std::string> notes;      // what the start-up scan and the run found worth saying
  // What SHA256SUMS and its signature say: present when the folder has either
  // file or keys were given to trust; none for a folder as the dialog knows it.
  std::optional<ListCheck> listCheck;
};

// Scans directory as the dialog does at start-up and runs one verification.
// A file exception abandons the run and is kept in the report; the notes
// of the scan and of the run follow any given in notes. When the folder has a
// SHA256SUMS, each file's SHA-256 is taken in the same read as its MD5 and
// checked against it; keys judge the signature. files holds the folder, the list
// and its signature among its files (the host's by default).
AuditReport Audit(const std::string& directory, DigestProgress* progress, std::vector<std::string> notes = {},
                  const AuditKeys* keys = nullptr, platform::FileSource& files = platform::HostFiles());

}  // namespace auditor
