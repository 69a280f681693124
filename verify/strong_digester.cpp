/*
 * Digests each file's MD5 and SHA-256 in one read and keeps the SHA-256 under the file's name.
 */
#include "verify/strong_digester.h"

namespace auditor {

std::string StrongDigester::Digest(const std::string& path, const std::string& name, DigestProgress* progress) {
  FileDigests digests = both_.Digest(path, progress, files_);
  // Only the MD5 is returned, as the run's computed text.
  digested_.push_back({name, std::move(digests.sha256)});
  return std::move(digests.md5);
}

}  // namespace auditor
