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
// A file's SHA-256 differs from the one the folder's SHA256SUMS lists, while
// the MD5 digests all match.
inline constexpr int kExitListDiffers = 21;
// --trust was given and the folder does not prove who made it: no SHA256SUMS,
// no signature of a trusted key over it, or a file digested that it does not
// list with that digest.
inline constexpr int kExitUntrusted = 22;
// The command line is wrong, or names what cannot be a manifest.
inline constexpr int kExitUsage = common::kExitUsage;
// --seal refused the folder, or a key given with --sign or --trust cannot be
// used (BSD sysexits' EX_DATAERR); nothing was written.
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
    {kExitListDiffers, kExitListDiffers, "a SHA-256 differs from the folder's SHA256SUMS (the MD5s all match)"},
    {kExitUntrusted, kExitUntrusted,
     "with --trust: no SHA256SUMS, no SHA256SUMS.sig by a trusted key, or a\n"
     "file it does not list with its SHA-256 (every reason on stderr)"},
    {kExitUsage, kExitUsage, "usage error"},
    {kExitRefused, kExitRefused,
     "--seal refused, or a --sign or --trust key cannot be used (every\n"
     "reason on stderr); nothing written"},
    {kExitOutput, kExitOutput, "the report or the manifest could not be written"},
};

}  // namespace auditor
