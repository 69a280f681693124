// Reading a small file of a release folder whole: only a regular file, its
// size checked before its bytes are read, refused as held open for writing when
// another program writes it, each failure with a reason a release engineer reads.
#pragma once

#include <cstddef>
#include <string>

#include "platform/files/file_exception.h"
#include "platform/files/file_source.h"

namespace auditor {

// The bytes of a small file, or why they could not be read.
struct SmallFile {
  bool read = false;  // the whole file was read
  std::string bytes;  // its bytes when read
  std::string error;  // why not, in a few words ("not found", "not a regular file", ...)
};

// Reads the file at path (one of files) when it is a regular file of at most limit
// bytes; one that is longer (or grows past limit while read) is refused.
SmallFile ReadSmallFile(const std::string& path, std::size_t limit,
                        platform::FileSource& files = platform::HostFiles());

// Why the file of e (one of files) could not be opened or read, in the words a release engineer looks for.
std::string ReadFailureReason(const platform::CFileException& e, platform::FileSource& files = platform::HostFiles());

}  // namespace auditor
