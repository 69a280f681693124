/*
 * Holds folders and files in a map keyed by full path; a folder entry also keeps its children's
 * names in the order they were added. Add links a child under an existing folder, both as its own
 * entry and in the parent's names. OpenForReading turns each kind into a MemoryFile or into the
 * CFileException the host would throw. ListFolder wraps a folder's names in a MemoryListing, and
 * Inspect maps each kind to a PathKind. MemoryFile and MemoryListing refer to the entry's data
 * rather than copying it, so they must not outlive the MemoryFiles that made them.
 */
#include "platform/memory/memory_files.h"

#include <algorithm>
#include <cstring>

#include "platform/files/directory_listing.h"
#include "platform/files/file_exception.h"

namespace platform {
namespace {

// The errno values the host reports for the same refusals, so that texts read alike.
constexpr long kErrorNoEntry = 2;     // ENOENT
constexpr long kErrorIo = 5;          // EIO
constexpr long kErrorAccess = 13;     // EACCES
constexpr long kErrorBusy = 16;       // EBUSY
constexpr long kErrorNotFolder = 20;  // ENOTDIR
constexpr long kErrorIsFolder = 21;   // EISDIR
constexpr long kErrorInvalid = 22;    // EINVAL

// Reads advance position_ through the entry's referenced bytes. GetLength adds missing_ for a
// shrunk file.
class MemoryFile : public ReadableFile {
 public:
  MemoryFile(std::string path, const std::string& bytes, MemoryEntryKind kind)
      : path_(std::move(path)),
        bytes_(bytes),
        failsAtEnd_(kind == MemoryEntryKind::failingRead),
        missing_(kind == MemoryEntryKind::shrunk ? kShrunkMissingBytes : 0) {}

  std::uint32_t Read(void* buffer, std::uint32_t count) override {
    // position_ never passes the size, so the subtraction cannot wrap.
    const std::size_t n = std::min<std::size_t>(count, bytes_.size() - position_);
    // Throws only when the bytes are used up and a nonzero count asks for more. For "abc", Read(8)
    // gives 3, and the next Read(8) throws readError; a zero-count read at the end returns 0.
    if (n == 0 && count != 0 && failsAtEnd_) throw CFileException(CFileException::readError, kErrorIo, path_);
    // Nothing is copied when nothing is left, so the buffer is untouched.
    if (n != 0) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<std::uint32_t>(n);
  }
  // A shrunk "abc" reports 3 + 1048576 = 1048579.
  std::uint64_t GetLength() const override { return bytes_.size() + missing_; }
  const std::string& GetFilePath() const noexcept override { return path_; }

 private:
  std::string path_;
  const std::string& bytes_;
  bool failsAtEnd_;
  std::uint64_t missing_;  // bytes the length counts that no read gives
  std::size_t position_ = 0;
};

class MemoryListing : public FolderListing {
 public:
  // Lists names after "." and ".."; without names the listing failed with error.
  MemoryListing(const std::vector<std::string>* names, std::string error) : names_(names), error_(std::move(error)) {}

  bool IsOpen() const noexcept override { return names_ != nullptr; }
  const std::string& ErrorText() const noexcept override { return error_; }
  // Yields "." at next_ 0 and ".." at 1, then names_[next_ - 2]. With names {"z", "a"}, the calls
  // give ".", "..", "z", "a" and then false.
  bool Next(std::string& name) override {
    // A failed listing yields nothing, not even the dots.
    if (names_ == nullptr) return false;
    if (next_ < 2) {
      name = next_++ == 0 ? "." : "..";
      return true;
    }
    if (next_ - 2 >= names_->size()) return false;
    name = (*names_)[next_++ - 2];
    return true;
  }

 private:
  // Points at the folder's names and indexes them on each call, so a name added before the end is
  // reached is also listed.
  const std::vector<std::string>* names_;
  std::string error_;
  std::size_t next_ = 0;
};

bool HoldableName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("\0/\\", 3)) == std::string::npos;
}

// The path of the folder holding path: everything before its last separator.
std::string ParentOf(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  // A path with no separator has the parent "", which is held only if AddFolder("") was called.
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace

bool MemoryFiles::AddFolder(const std::string& path) {
  // emplace never replaces an entry, so any held path, of any kind, gives false. The new folder is
  // not put into any parent's names.
  return entries_.emplace(path, Entry{MemoryEntryKind::folder, {}, {}}).second;
}

bool MemoryFiles::Add(const std::string& folder, const std::string& name, MemoryEntryKind kind, std::string bytes) {
  const auto parent = entries_.find(folder);
  // Only a held folder may take children; a non-folder parent is refused like a missing one.
  if (parent == entries_.end() || parent->second.kind != MemoryEntryKind::folder || !HoldableName(name)) return false;
  // A path already held, for example by AddFolder, is refused before the parent's names change, so
  // names never holds a duplicate.
  if (!entries_.emplace(JoinPath(folder, name), Entry{kind, std::move(bytes), {}}).second) return false;
  parent->second.names.push_back(name);
  return true;
}

const MemoryFiles::Entry* MemoryFiles::Find(const std::string& path) const {
  const auto it = entries_.find(path);
  return it == entries_.end() ? nullptr : &it->second;
}

const std::string* MemoryFiles::BytesOf(const std::string& path) const {
  const Entry* entry = Find(path);
  if (entry == nullptr) return nullptr;
  // Folders, unreadable, heldForWriting and device entries give null.
  const bool readable = entry->kind == MemoryEntryKind::regular || entry->kind == MemoryEntryKind::failingRead ||
                        entry->kind == MemoryEntryKind::shrunk;
  return readable ? &entry->bytes : nullptr;
}

std::unique_ptr<ReadableFile> MemoryFiles::OpenForReading(const std::string& path) {
  const Entry* entry = Find(path);
  if (entry == nullptr) {
    // Below a file there is nothing to find: the path itself is wrong.
    const Entry* parent = Find(ParentOf(path));
    if (parent != nullptr && parent->kind != MemoryEntryKind::folder) {
      throw CFileException(CFileException::badPath, kErrorNotFolder, path);
    }
    throw CFileException(CFileException::fileNotFound, kErrorNoEntry, path);
  }
  switch (entry->kind) {
    case MemoryEntryKind::regular:
    case MemoryEntryKind::failingRead:
    case MemoryEntryKind::shrunk:
      // The file refers to the entry's bytes and does not copy them.
      return std::make_unique<MemoryFile>(path, entry->bytes, entry->kind);
    case MemoryEntryKind::folder:
      throw CFileException(CFileException::accessDenied, kErrorIsFolder, path);
    case MemoryEntryKind::unreadable:
      throw CFileException(CFileException::accessDenied, kErrorAccess, path);
    case MemoryEntryKind::heldForWriting:
      throw CFileException(CFileException::sharingViolation, kErrorBusy, path);
    case MemoryEntryKind::device:
      // The device kind leaves the switch to the final throw, as does any value outside the enum.
      break;
  }
  throw CFileException(CFileException::accessDenied, kErrorInvalid, path);
}

std::unique_ptr<FolderListing> MemoryFiles::ListFolder(const std::string& dir) {
  const Entry* entry = Find(dir);
  if (entry == nullptr) return std::make_unique<MemoryListing>(nullptr, "No such file or directory");
  if (entry->kind != MemoryEntryKind::folder) return std::make_unique<MemoryListing>(nullptr, "Not a directory");
  // The listing keeps a pointer to the entry's names, which stays valid while the entry stays in
  // the map.
  return std::make_unique<MemoryListing>(&entry->names, std::string());
}

PathInfo MemoryFiles::Inspect(const std::string& path) {
  PathInfo info;
  const Entry* entry = Find(path);
  if (entry == nullptr) {
    info.kind = PathKind::missing;
    info.error = "No such file or directory";
    return info;
  }
  // Every kind except folder and device, including unreadable and heldForWriting, reports as a
  // file.
  info.kind = entry->kind == MemoryEntryKind::folder   ? PathKind::folder
              : entry->kind == MemoryEntryKind::device ? PathKind::other
                                                       : PathKind::file;
  // Paths key the map, so each entry gets its own identity.
  info.identity = "memory:" + path;
  return info;
}

}  // namespace platform
