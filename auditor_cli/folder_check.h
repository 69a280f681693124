// Everything image-auditor does for one folder: seal it if asked, verify it,
// and the texts that result, held until they are printed in the folders' order.
#pragma once

#include <string>

#include "auditor_cli/cli_options.h"
#include "verify/digest_progress.h"

namespace auditor {

// What one folder gives: the bytes for stdout and stderr, and its exit status.
struct FolderOutput {
  std::string out;
  std::string err;
  int status = 0;
};

// Seals folder when options ask for it, then verifies it as the dialog's
// "Show result" does. several: more folders are checked by the same command
// (human output then begins with a header line, and notes name the folder).
FolderOutput CheckFolder(const std::string& folder, const CliOptions& options, bool several, DigestProgress* progress);

}  // namespace auditor
