// Everything image-auditor does for one folder: seal it if asked, verify it,
// and the texts that result, held until they are printed in the folders' order.
#pragma once

#include <string>

#include "auditor_cli/audit_keys.h"
#include "auditor_cli/cli_options.h"
#include "auditor_cli/folder_search.h"
#include "verify/digest_progress.h"

namespace auditor {

// What one target gives: the bytes for stdout and stderr, its exit status,
// and for the summary how it is named and why it failed.
struct FolderOutput {
  std::string out;
  std::string err;
  int status = 0;
  std::string name;     // the folder (or the argument that stood for one)
  std::string failure;  // empty when the folder verified
};

// Seals target's folder when options ask for it (under the folder's lock,
// from the plan to the rename), then verifies it as the dialog's "Show result"
// does; a target that failed before is reported as it failed. several: more
// targets are checked by the same command (human output then begins with a
// header line, and notes and errors name the folder). With --quiet only
// errors reach stderr. A seal also writes SHA256SUMS, and SHA256SUMS.sig when
// keys sign; keys that trust judge the folder's signature.
FolderOutput CheckOne(const CheckTarget& target, const CliOptions& options, const AuditKeys& keys, bool several,
                      DigestProgress* progress);

}  // namespace auditor
