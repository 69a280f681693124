// MD5 message digest (RFC 1321) of a file's content, as 32 lower-case hex characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/file.h"
#include "platform/files/file_source.h"
#include "verify/digest_progress.h"

namespace auditor {

class CMD5Checksum {
 public:
  // Open flags of DigestOfPath: read only, deny write, binary (0x8020).
  static constexpr unsigned kOpenFlags =
      platform::CFile::modeRead | platform::CFile::shareDenyWrite | platform::CFile::typeBinary;
  // Size of the chunks a file is read in.
  static constexpr std::uint32_t kChunkBytes = 1024;

  // Digest of the whole file at path; throws CFileException when it cannot be opened or read.
  static std::string DigestOfPath(const std::string& path, DigestProgress* progress = nullptr);
  // The same, of the file at path in files.
  static std::string DigestOfPath(platform::FileSource& files, const std::string& path, DigestProgress* progress);
  // Digest of file from its current position to its end; throws CFileException when a read fails.
  static std::string DigestOfOpenFile(platform::ReadableFile& file, DigestProgress* progress = nullptr);

  // A fresh digest: empty buffer, zero count, the RFC 1321 initial state.
  CMD5Checksum();
  virtual ~CMD5Checksum() = default;

  // Feeds count bytes of input (any count, 0 included).
  void Update(const std::uint8_t* input, std::uint32_t count);
  // Pads, appends the length and returns the digest text. The object is spent afterwards.
  std::string FinalHex();

 protected:
  // The RFC 1321 transform of one 64-byte block into the state.
  void Transform(const std::uint8_t* block);
  // Little-endian bytes to words: ((count - 1) / 4) + 1 words when count is not 0.
  static void DecodeWords(std::uint32_t* words, const std::uint8_t* bytes, std::uint32_t count);
  // Words to little-endian bytes: ((count - 1) / 4) + 1 words when count is not 0.
  static void EncodeBytes(std::uint8_t* bytes, const std::uint32_t* words, std::uint32_t count);

 private:
  // Transform of count consecutive blocks, the state kept in registers between them.
  static void TransformBlocks(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count);

  std::uint8_t buffer_[64];  // input not yet transformed (fewer than 64 bytes between calls)
  std::uint32_t count_[2];   // bits processed modulo 2^64, low word first
  std::uint32_t state_[4];   // chaining state A, B, C, D
};

}  // namespace auditor
