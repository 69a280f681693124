// Notes on a run: one line each on what would otherwise leave a release
// engineer guessing. They explain a result and never change it.
#pragma once

#include <string>
#include <vector>

#include "verify/verification_run.h"

namespace auditor {

// The notes on a run of a folder in state (after the run) that left outcome:
// the folder or a manifest that could not be read, no manifest at all,
// manifest lines a run cannot read as meant (LF line ends, upper-case digests,
// labels missing), several files for one slot, several manifests, and names
// close to a release file's that the run does not compare.
std::vector<std::string> RunNotes(const AuditorState& state, const RunOutcome& outcome);

}  // namespace auditor
