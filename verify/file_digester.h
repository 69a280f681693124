// How a run or a seal digests a recognised file: the MD5 text it compares, and
// whatever else the digester takes from the same read of the file.
#pragma once

#include <string>

#include "verify/digest_progress.h"

namespace auditor {

class FileDigester {
 public:
  virtual ~FileDigester() = default;
  // The MD5 text of the file at path, whose name in its folder is name; throws
  // CFileException when it cannot be opened or read.
  virtual std::string Digest(const std::string& path, const std::string& name, DigestProgress* progress) = 0;
};

}  // namespace auditor
