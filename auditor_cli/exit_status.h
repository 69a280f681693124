// image-auditor's exit statuses, each named once: the program returns them,
// its --help lists them and its tests check both.
#pragma once

#include "common/exit_status.h"
#include "common/usage_error.h"

namespace auditor {

// Every folder verified: the verification result 0.
inline constexpr int kExitVerified = 0;
// A folder cannot be listed or searched, a manifest cannot be loaded, or a
// DIR is not a folder: the verification result 1, and the same status for
// what never came to a verification.
inline constexpr int kExitNotVerified = 1;
// The verification results 2 to 13 are exit statuses as they are.
inline constexpr int kExitFirstMissing = 2;
inline constexpr int kExitLastDiffers = 13;
// A recognised file could not be opened or read: the run was abandoned.
inline constexpr int kExitAbandoned = 20;
// The command line is wrong, or names what cannot be a manifest.
inline constexpr int kExitUsage = common::kExitUsage;
// --seal refused the folder (BSD sysexits' EX_DATAERR); nothing was written.
inline constexpr int kExitRefused = 65;
// The report or the manifest could not be written (BSD sysexits' EX_IOERR).
inline constexpr int kExitOutput = 74;

inline constexpr common::ExitStatus kExitStatuses[] = {
    {kExitVerified, kExitVerified, "every folder verified (\"SUCCES!!!\")"},
    {kExitNotVerified, kExitNotVerified,
     "a folder cannot be listed or searched, a manifest cannot be loaded, or a\n"
     "DIR is not a folder"},
    {kExitFirstMissing, 7, "a file is missing: 2 kernel (NK), 3 EBOOT, 4 SBOOT, 5 IPL, 6 merged\nimage, 7 FirmLoader"},
    {8, kExitLastDiffers,
     "a digest differs: 8 kernel (NK), 9 EBOOT, 10 SBOOT, 11 IPL, 12 merged\nimage, 13 FirmLoader"},
    {kExitAbandoned, kExitAbandoned, "a recognised file could not be opened or read (the run was abandoned)"},
    {kExitUsage, kExitUsage, "usage error"},
    {kExitRefused, kExitRefused, "--seal refused (every reason on stderr); nothing written"},
    {kExitOutput, kExitOutput, "the report or the manifest could not be written"},
};

}  // namespace auditor
