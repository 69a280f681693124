#include "verify/strong_digester.h"

#include "verify/dual_digest.h"

namespace auditor {

std::string StrongDigester::Digest(const std::string& path, const std::string& name, DigestProgress* progress) {
  FileDigests digests = DigestBothOfPath(path, progress, files_);
  digested_.push_back({name, std::move(digests.sha256)});
  return std::move(digests.md5);
}

}  // namespace auditor
