// fwimage's exit statuses, each with its meaning: returned by its code, listed
// by its --help, checked by its tests.
#pragma once

#include <array>

#include "common/exit_status.h"
#include "common/usage_error.h"

namespace fwtool {

// The file was written; inspect: FirmLoader's validation accepts the file.
inline constexpr int kExitSuccess = 0;
// inspect: FirmLoader's validation refuses the file (the result and its reason on stdout).
inline constexpr int kExitRefusedByValidation = 1;
// The command line is wrong.
inline constexpr int kExitUsage = common::kExitUsage;
// An input file is missing, cannot be read, is not a regular file or is too large, or
// the output name stands for a link, folder, pipe or device (BSD sysexits' EX_DATAERR).
inline constexpr int kExitRefusedInput = 65;
// The output file or the report on standard output could not be written (EX_IOERR).
inline constexpr int kExitOutput = 74;

inline constexpr std::array<common::ExitStatus, 5> kExitStatuses{{
    {kExitSuccess, kExitSuccess, "written; inspect: FirmLoader accepts the file"},
    {kExitRefusedByValidation, kExitRefusedByValidation,
     "inspect: FirmLoader refuses the file (the result and reason on stdout)"},
    {kExitUsage, kExitUsage, "usage error"},
    {kExitRefusedInput, kExitRefusedInput,
     "an input file is missing, unreadable, not a regular file or over 4 GiB,\n"
     "or OUT names a symbolic link, folder, pipe or device; nothing written"},
    {kExitOutput, kExitOutput, "OUT or the report could not be written (the system's reason on stderr)"},
}};

}  // namespace fwtool
