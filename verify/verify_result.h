// The result of a verification run.
#pragma once

namespace auditor {

// Result of a run, 0..13; see ResultText.
using VerifyResult = int;

}  // namespace auditor
