// fwimage's exit statuses, each with its meaning: returned by its code, listed
// by its --help, checked by its tests.
#pragma once

#include <array>

#include "common/exit_status.h"
#include "common/usage_error.h"

namespace fwtool {

// The file was written; inspect: FirmLoader's validation accepts the file (and, with
// --key, a trusted key made its signature); verify: the signature is valid.
inline constexpr int kExitSuccess = 0;
// inspect: FirmLoader's validation refuses the file, or with --key its signature is
// missing or invalid; verify: the signature is missing or invalid (the reason on stdout).
inline constexpr int kExitRefusedByValidation = 1;
// The command line is wrong.
inline constexpr int kExitUsage = common::kExitUsage;
// An input file or key is missing, cannot be read, is not a regular file or is too
// large, a key is refused, or the output name stands for a link, folder, pipe or
// device (BSD sysexits' EX_DATAERR).
inline constexpr int kExitRefusedInput = 65;
// The output file or the report on standard output could not be written, or the
// system's cryptography failed (EX_IOERR).
inline constexpr int kExitOutput = 74;

inline constexpr std::array<common::ExitStatus, 5> kExitStatuses{{
    {kExitSuccess, kExitSuccess,
     "written; inspect: FirmLoader accepts the file (and with --key its\n"
     "signature); verify: the signature is valid"},
    {kExitRefusedByValidation, kExitRefusedByValidation,
     "inspect: FirmLoader refuses the file, or with --key its signature;\n"
     "verify: the signature is missing or invalid (the reason on stdout)"},
    {kExitUsage, kExitUsage, "usage error"},
    {kExitRefusedInput, kExitRefusedInput,
     "an input file or key is missing, unreadable, not a regular file or too\n"
     "long, a key is refused (not an RSA key of 2048 bits or more, encrypted,\n"
     "damaged), or OUT names a symbolic link, folder, pipe or device; nothing\n"
     "written"},
    {kExitOutput, kExitOutput,
     "OUT or the report could not be written, or the system's cryptography\n"
     "failed (the system's reason on stderr)"},
}};

}  // namespace fwtool
