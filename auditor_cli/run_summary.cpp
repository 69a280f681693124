/*
 * Counts verified folders and keeps a printable entry for each failed one, to be joined into the
 * final summary line.
 */
#include "auditor_cli/run_summary.h"

#include "auditor_cli/printable.h"

namespace auditor {

void RunSummary::Add(const std::string& folder, const std::string& failure) {
  if (failure.empty()) {
    ++verified_;
  } else {
    failed_.push_back(Printable(folder) + " (" + Printable(failure) + ")");
  }
}

std::string RunSummary::Line() const {
  std::string line =
      "image-auditor: " + std::to_string(verified_) + " verified, " + std::to_string(failed_.size()) + " failed";
  // The first failure follows a colon and the rest follow commas, so an example line reads "…1
  // failed: A (x), B (y)".
  for (std::size_t i = 0; i < failed_.size(); ++i) line += (i == 0 ? ": " : ", ") + failed_[i];
  return line + "\n";
}

}  // namespace auditor
