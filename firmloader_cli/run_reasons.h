// The reasons a run report gives: why a candidate was refused, and why a run
// ended without an update request, in words a release engineer can act on.
#pragma once

#include <string>
#include <vector>

#include "firmloader_cli/run_report.h"
#include "fwimage/firmloader_state.h"

namespace firmloader {

// Why the scan refused candidate, from its result bits, the blocks its validation left in
// state and the debug lines the validation wrote; "" for an accepted candidate.
std::string CandidateReason(const ScanCandidate& candidate, const FirmLoaderState& state,
                            const std::vector<std::u16string>& validationLines);

// Why the run of report ended without an update request; "" when it requested one. log is
// the whole run's debug output; regionNote what the device said about its region, if anything;
// packageName the pfuFileName the run left.
std::string RunReason(const RunReport& report, const FirmLoaderState& state, const std::vector<std::u16string>& log,
                      const std::string& regionNote, const std::string& packageName);

// Keeps every candidate the scan validated with the reason of each refusal. Reads the
// program's state and the run's debug lines at the moment the scan reports a candidate.
class ReasonedCandidateRecorder : public ScanObserver {
 public:
  explicit ReasonedCandidateRecorder(const std::vector<std::u16string>& log) : log_(log) {}
  // The state of the program whose scan reports here (set before the run).
  void Watch(const FirmLoaderState& state) { state_ = &state; }
  void OnCandidate(const ScanCandidate& candidate) override;

  std::vector<ScanCandidate> candidates;
  std::vector<std::string> reasons;  // beside candidates

 private:
  const std::vector<std::u16string>& log_;
  const FirmLoaderState* state_ = nullptr;
  std::size_t linesSeen_ = 0;
};

}  // namespace firmloader
