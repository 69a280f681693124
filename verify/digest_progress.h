// Observer of the digests a run takes, for a progress display.
#pragma once

#include <cstdint>
#include <string>

namespace auditor {

class DigestProgress {
 public:
  virtual ~DigestProgress() = default;
  // A recognised file is about to be digested; name is the path it was opened with.
  virtual void OnFileStart(const std::string& name, std::uint64_t size) = 0;
  // bytesDone of the current file have been digested.
  virtual void OnBytes(std::uint64_t bytesDone) = 0;
  // The current file's digest is complete (or abandoned).
  virtual void OnFileEnd() = 0;
};

}  // namespace auditor
