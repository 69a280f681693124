// Loading a checksum manifest and cutting expected digests out of it.
#include "verify/checksum_manifest.h"

#include "platform/files/file.h"
#include "verify/name_parts.h"
#include "verify/small_file.h"

namespace auditor {

bool ChecksumManifest::IsManifestName(std::string_view name) {
  return NameBegins(name, "md5cs") && NameEnds(name, "txt");
}

bool ChecksumManifest::Load(const std::string& path, platform::FileSource& files) {
  text_.clear();
  loadError_.clear();
  // Read access with read sharing only: a read-only manifest or medium is
  // fine, a manifest that another program is writing is refused.
  char buffer[kMaxBytes] = {};
  std::uint32_t got = 0;
  try {
    got = files.OpenForReading(path)->Read(buffer, kMaxBytes);  // one read; a short one just means a small file
  } catch (const platform::CFileException& e) {
    loadError_ = ReadFailureReason(e, files);
    return false;
  }
  LoadBytes(std::string_view(buffer, got));
  return true;
}

void ChecksumManifest::LoadBytes(std::string_view bytes) {
  // Only the first kMaxBytes count, and the text ends at the first zero byte.
  bytes = bytes.substr(0, kMaxBytes);
  text_.assign(bytes.substr(0, bytes.find('\0')));
}

std::string ChecksumManifest::ExpectedFor(const std::string& label) const {
  const std::size_t p = text_.find(label);
  const std::size_t r = p == std::string::npos ? std::string::npos : text_.find('\r', p);
  // No label or no CR after it counts as a CR at -1: the cut starts at 0.
  const std::size_t start = (r == std::string::npos || r < kDigestChars) ? 0 : r - kDigestChars;
  return text_.substr(start, kDigestChars);
}

bool ChecksumManifest::Contains(const std::string& label) const { return text_.find(label) != std::string::npos; }

}  // namespace auditor
