// The digester of a run or a seal that takes each file's SHA-256 beside its MD5,
// in the same read, and keeps them for the check against SHA256SUMS.
#pragma once

#include <string>
#include <vector>

#include "platform/files/file_source.h"
#include "verify/dual_digest.h"
#include "verify/file_digester.h"
#include "verify/sha256_list.h"

namespace auditor {

class StrongDigester : public FileDigester {
 public:
  // Reads the files it digests from files (the host's by default).
  explicit StrongDigester(platform::FileSource& files = platform::HostFiles()) : files_(files) {}
  // Digests the file with one DualDigester for every file, and keeps name with its SHA-256.
  std::string Digest(const std::string& path, const std::string& name, DigestProgress* progress) override;
  // Every file digested, with its SHA-256, in the order digested.
  const std::vector<Sha256Entry>& Digested() const noexcept { return digested_; }

 private:
  platform::FileSource& files_;
  DualDigester both_;
  std::vector<Sha256Entry> digested_;
};

}  // namespace auditor
