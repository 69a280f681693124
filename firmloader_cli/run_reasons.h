// The reasons a run report gives, put into words from the causes the
// validations and the scan recorded: why a candidate was refused, why a run
// ended without an update request, and the one line that sums a run up.
#pragma once

#include <string>

#include "firmloader_cli/run_report.h"
#include "fwimage/refusal.h"

namespace firmloader {

// One refusal in words ("hardware revision 12 is not one of 10, 11").
std::string RefusalText(const Refusal& refusal);

// Why the scan refused candidate; "" for a counted candidate.
std::string CandidateReason(const ScanCandidate& candidate);

// Why the run of report ended without an update request; "" when it requested one.
std::string RunReason(const RunReport& report);

// What a run found, decided and leaves to happen next, in one line without line end:
// "update requested: TZ480.PFU (quiet); the device restarts to install it", or "no update: " and
// the run's reason.
std::string SummaryLine(const RunReport& report);

}  // namespace firmloader
