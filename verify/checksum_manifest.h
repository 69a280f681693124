// A release folder's checksum manifest: labels followed by expected MD5 digests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files/file_source.h"

namespace auditor {

class ChecksumManifest {
 public:
  // Only this much of a manifest file is read.
  static constexpr std::size_t kMaxBytes = 2080;
  // Length of an expected digest text.
  static constexpr std::size_t kDigestChars = 32;

  // True when name begins "md5cs" and ends "txt", both in lower case exactly.
  static bool IsManifestName(std::string_view name);

  // Reads the manifest at path in files; false when it cannot be opened or read.
  bool Load(const std::string& path, platform::FileSource& files = platform::HostFiles());
  // Why the last Load failed, in a few words; empty after a successful one.
  const std::string& LoadError() const noexcept { return loadError_; }
  // Takes the manifest text from bytes in memory, as Load does from the file's bytes.
  void LoadBytes(std::string_view bytes);
  // The 32 characters before the first CR at or after label; the text's first
  // 32 characters when the label or that CR is missing or the CR comes too early.
  std::string ExpectedFor(const std::string& label) const;
  // True when label occurs in the text.
  bool Contains(const std::string& label) const;

  // The manifest text: the bytes read, up to the first zero byte.
  const std::string& text() const noexcept { return text_; }

 private:
  std::string text_;
  std::string loadError_;
};

}  // namespace auditor
