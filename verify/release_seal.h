// Sealing a release folder: the checksum manifest a run of the folder reads
// back as matching, written only when the folder says unambiguously what it
// is and a run of it would compare every release file it holds.
#pragma once

#include <string>
#include <vector>

#include "verify/verification_run.h"

namespace auditor {

// The manifest name a seal writes unless told another.
inline constexpr char kDefaultManifestName[] = "md5cs.txt";

// What sealing a folder comes to: the manifest text, or every reason why there is none.
struct SealPlan {
  std::vector<std::string> refusals;  // empty when the folder can be sealed; each says what to do
  std::string manifest;               // one "LABEL DIGEST" line with CR LF per slot that has a file
};

// Classifies dir in state (after the start-up scan; mergedBy: the name that
// set merged-image mode, if any) as a run would and digests each slot's file.
// Refuses when the folder cannot be listed, a manifest exists (with force,
// one named manifestName does not count), a slot the mode's run requires has
// no file, two files claim one slot, a release file is there that the run
// would not compare, or a file cannot be read. Each file is digested by
// digester when one is given (in the order of the manifest's lines), else by
// CMD5Checksum alone.
SealPlan PlanSeal(const std::string& dir, const AuditorState& state, const std::string& manifestName, bool force,
                  const std::string& mergedBy = "", FileDigester* digester = nullptr);

}  // namespace auditor
