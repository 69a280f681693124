// Reading a small file of a release folder whole.
#include "verify/small_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/files/path_info.h"

namespace auditor {

std::string ReadFailureReason(const platform::CFileException& e, platform::FileSource& files) {
  switch (e.cause()) {
    case platform::CFileException::sharingViolation:
      return "held open for writing by another program";
    case platform::CFileException::fileNotFound:
      return "not found";
    case platform::CFileException::accessDenied:
      switch (files.Inspect(e.fileName()).kind) {
        case platform::PathKind::folder:
          return "a folder, not a file";
        case platform::PathKind::other:
          return "not a regular file";
        default:
          return "no permission to read it";
      }
    case platform::CFileException::readError:
      return "a read error";
    default:
      return e.ErrorText();
  }
}

SmallFile ReadSmallFile(const std::string& path, std::size_t limit, platform::FileSource& files) {
  SmallFile file;
  const std::string tooLong = "longer than " + std::to_string(limit) + " bytes";
  try {
    const std::unique_ptr<platform::ReadableFile> opened = files.OpenForReading(path);  // closed on every way out
    platform::ReadableFile& in = *opened;
    const std::uint64_t length = in.GetLength();
    if (length > limit) {
      file.error = tooLong;
      return file;
    }
    // One byte more than the file's length is asked for, so that a file that grew
    // is seen; the buffer grows up to one byte more than allowed only then, so a
    // short file does not cost a buffer of the limit (1 MiB for SHA256SUMS).
    std::string bytes(static_cast<std::size_t>(length) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
      if (got == bytes.size()) {
        if (bytes.size() > limit) break;
        bytes.resize(std::min(limit + 1, 2 * bytes.size()));
      }
      const std::uint32_t n = in.Read(bytes.data() + got, static_cast<std::uint32_t>(bytes.size() - got));
      if (n == 0) break;
      got += n;
    }
    if (got > limit) {
      file.error = tooLong;
      return file;
    }
    bytes.resize(got);
    file.bytes = std::move(bytes);
    file.read = true;
  } catch (const platform::CFileException& e) {
    file.error = ReadFailureReason(e, files);
  }
  return file;
}

}  // namespace auditor
