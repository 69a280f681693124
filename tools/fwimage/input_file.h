// fwimage's input files: only regular files are read, a pipe or a device is
// refused before anything is read and never waited for, and a file's length is
// known before its first byte is read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "fwimage/builder.h"

namespace fwtool {

// One input file, open for reading.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens path (a link is followed); false with the reason when it cannot be
  // opened or is anything but a regular file.
  bool Open(const std::string& path, std::string& error);
  // Whether the last Open failed because nothing is under the name (or a link under it leads nowhere).
  bool NotFound() const { return notFound_; }
  // The file's length when it was opened.
  std::uint64_t Length() const { return length_; }
  // Reads into bytes from offset on; the count read (fewer only at the end of
  // the file), or nothing with the system's reason.
  std::optional<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes, std::string& error) const;

 private:
  int fd_ = -1;
  std::uint64_t length_ = 0;
  bool notFound_ = false;
};

// A package addresses its parts with 32-bit offsets: no part can be longer.
inline constexpr std::uint64_t kMaxPartLength = 0xFFFFFFFFu;

// The whole of the regular file at path, of at most maxLength bytes, holding
// only its pages that are not all zero (a large, mostly empty image stays
// small); nothing with the reason when it cannot be read or is refused, a file
// longer than maxLength before any byte of it is read.
std::optional<FileImage> ReadWholeFile(const std::string& path, std::uint64_t maxLength, std::string& error);

}  // namespace fwtool
