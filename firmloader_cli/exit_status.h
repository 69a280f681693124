// firmloader's exit statuses, each named once: the program returns them, its
// --help lists them, its tests check them.
#pragma once

#include <array>

#include "common/exit_status.h"
#include "common/usage_error.h"

namespace firmloader {

// An update was requested and the reboot asked for.
inline constexpr int kExitUpdateRequested = 0;
// The run ended without an update request (declined, nothing found, refused, closed).
inline constexpr int kExitNoUpdate = 3;
// The shared-arguments region could not be used (not mapped, or lost during the run).
inline constexpr int kExitRegionUnusable = 4;
// The command line is wrong.
inline constexpr int kExitUsage = common::kExitUsage;
// The report, or the device's start, could not be written (BSD sysexits' EX_IOERR).
inline constexpr int kExitCannotWrite = 74;
// The device is busy with another run, or restarting after a reboot (BSD sysexits' EX_TEMPFAIL).
inline constexpr int kExitBusy = 75;

inline constexpr std::array<common::ExitStatus, 6> kExitStatuses = {{
    {kExitUpdateRequested, kExitUpdateRequested, "an update was requested and the reboot asked for"},
    {kExitNoUpdate, kExitNoUpdate,
     "the run ended without an update request (declined, nothing found,\nrefused, closed)"},
    {kExitRegionUnusable, kExitRegionUnusable,
     "the shared-arguments region could not be used (not mapped, or lost\nduring the run)"},
    {kExitUsage, kExitUsage, "usage error"},
    {kExitCannotWrite, kExitCannotWrite, "the report, or the device's start, could not be written"},
    {kExitBusy, kExitBusy,
     "the device is busy with another run for longer than --wait, or\nrestarting after a reboot a run asked for"},
}};

}  // namespace firmloader
