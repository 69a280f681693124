// A one-line progress display on a terminal while files are digested.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "verify/digest_progress.h"

namespace auditor {

class TerminalProgress : public DigestProgress {
 public:
  // Writes to out (the terminal's stderr), redrawing one line in place.
  explicit TerminalProgress(std::ostream& out) : out_(out) {}

  void OnFileStart(const std::string& name, std::uint64_t size) override;
  void OnBytes(std::uint64_t bytesDone) override;
  void OnFileEnd() override;

  // The line is redrawn after at least this many bytes, and at the end of a file.
  static constexpr std::uint64_t kRedrawBytes = std::uint64_t{4} * 1024 * 1024;

 private:
  void Draw(std::uint64_t done);

  std::ostream& out_;
  std::string name_;
  std::uint64_t size_ = 0;
  std::uint64_t drawn_ = 0;
};

}  // namespace auditor
