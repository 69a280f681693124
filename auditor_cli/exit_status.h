// image-auditor's exit statuses beyond the verification results 0 to 13.
#pragma once

#include "common/usage_error.h"

namespace auditor {

// A recognised file could not be opened or read: the run was abandoned.
inline constexpr int kExitAbandoned = 20;
// The command line is wrong.
inline constexpr int kExitUsage = common::kExitUsage;
// --seal refused the folder (BSD sysexits' EX_DATAERR); nothing was written.
inline constexpr int kExitRefused = 65;
// The report or the manifest could not be written (BSD sysexits' EX_IOERR).
inline constexpr int kExitOutput = 74;

}  // namespace auditor
