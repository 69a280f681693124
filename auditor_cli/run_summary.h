// The last line of a command that checked several folders: how many verified,
// how many failed, and each failed folder with its result.
#pragma once

#include <string>
#include <vector>

namespace auditor {

class RunSummary {
 public:
  // Counts one folder: verified when failure is empty, else failed with that text.
  void Add(const std::string& folder, const std::string& failure);
  bool AnyFailed() const noexcept { return !failed_.empty(); }
  // "image-auditor: 3 verified, 1 failed: DIR (TEXT)", with a line end; folders shown terminal-safe.
  std::string Line() const;

 private:
  std::size_t verified_ = 0;
  std::vector<std::string> failed_;  // "DIR (TEXT)"
};

}  // namespace auditor
