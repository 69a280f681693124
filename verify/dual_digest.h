// A file's MD5 and SHA-256 from one read of it: the MD5 a run compares with the
// manifest, and the SHA-256 it checks against the folder's SHA256SUMS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/files/file_source.h"
#include "verify/digest_progress.h"

namespace auditor {

// Both digests of a file, in lower-case hexadecimal.
struct FileDigests {
  std::string md5;
  std::string sha256;
};

// Size of the blocks a file is read in, straight from the system into them (a file
// below kDualDigestTwoThreadsFrom in one block of its size, from 4 KiB up to this).
inline constexpr std::size_t kDualDigestBlockBytes = std::size_t{128} * 1024;
// From this size on, SHA-256 runs on a second thread over the same blocks while
// MD5 runs on the caller's; a smaller file is digested on the caller's thread alone.
inline constexpr std::uint64_t kDualDigestTwoThreadsFrom = std::uint64_t{512} * 1024;

// Takes both digests of file after file, keeping its blocks and its SHA-256
// thread (started for the first file of kDualDigestTwoThreadsFrom bytes or more)
// from one file to the next, so that a run pays for them once. One object is for
// one thread at a time.
class DualDigester {
 public:
  DualDigester();
  ~DualDigester();
  DualDigester(DualDigester&&) noexcept;
  DualDigester& operator=(DualDigester&&) noexcept;
  DualDigester(const DualDigester&) = delete;
  DualDigester& operator=(const DualDigester&) = delete;

  // Both digests of the file at path (one of files), opened as CMD5Checksum opens it; throws
  // CFileException when it cannot be opened or read, CryptoError when the
  // platform's SHA-256 fails, and whatever progress throws. The object digests
  // the next file as well after any of these.
  FileDigests Digest(const std::string& path, DigestProgress* progress = nullptr,
                     platform::FileSource& files = platform::HostFiles());

 private:
  class Sha256Beside;
  std::unique_ptr<Sha256Beside> beside_;   // the second thread and its blocks, once needed
  std::unique_ptr<std::uint8_t[]> block_;  // the one block of a smaller file
  std::uint32_t blockBytes_ = 0;           // its size
};

// Both digests of one file, by a DualDigester of its own.
FileDigests DigestBothOfPath(const std::string& path, DigestProgress* progress = nullptr,
                             platform::FileSource& files = platform::HostFiles());

}  // namespace auditor
