// Folders and files held in memory behind the FileSource interface: what tests
// and fuzz targets hand the auditor's engine instead of the host's files.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/file_source.h"

namespace platform {

// The kinds of entry a folder in memory holds, and how opening and reading them ends.
enum class MemoryEntryKind {
  regular,         // opens and reads its bytes
  folder,          // lists its entries; opening it is refused (access denied)
  unreadable,      // a file without permission to read it (access denied)
  heldForWriting,  // a file another program has open for writing (sharing violation)
  failingRead,     // opens; its bytes read, then the next read fails (read error)
  device,          // a pipe, socket or device (access denied, and "other" to Inspect)
  shrunk,          // opens with kShrunkMissingBytes more length than its bytes, which read, then the end:
                   // a file cut short while it is read
};

// How much longer a shrunk file says it is than the bytes it reads: enough to
// make a reader take it for a large file.
inline constexpr std::uint64_t kShrunkMissingBytes = std::uint64_t{1} << 20;

// Paths are the host's (joined with JoinPath); names are compared exactly. A folder
// lists ".", ".." and then its entries in the order they were added, so that a test
// or fuzz input chooses the listing order.
class MemoryFiles : public FileSource {
 public:
  // Adds the folder path (its parent need not be held); false when path is taken.
  bool AddFolder(const std::string& path);
  // Adds name, of kind and with bytes, to the folder held at folder (a folder kind is
  // a folder of its own); false when there is no such folder, the name is taken, or
  // it is no name a folder can hold (empty, "." or "..", a NUL, '/' or '\').
  bool Add(const std::string& folder, const std::string& name, MemoryEntryKind kind, std::string bytes = {});
  // The bytes held under path; null for anything but a regular, failing-read or shrunk file.
  const std::string* BytesOf(const std::string& path) const;

  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override;
  std::unique_ptr<FolderListing> ListFolder(const std::string& dir) override;
  PathInfo Inspect(const std::string& path) override;

 private:
  struct Entry {
    MemoryEntryKind kind = MemoryEntryKind::regular;
    std::string bytes;
    std::vector<std::string> names;  // a folder's entries, in the order added
  };
  // The entry at path; null when none is held there.
  const Entry* Find(const std::string& path) const;

  std::map<std::string, Entry> entries_;  // by full path
};

}  // namespace platform
