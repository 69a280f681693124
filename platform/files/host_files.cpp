// The host's files behind the FileSource interface.
#include "platform/files/directory_listing.h"
#include "platform/files/file.h"
#include "platform/files/file_source.h"

namespace platform {
namespace {

// Each member hands the call straight to the host's own class or function, and nothing is kept
// between calls.
class HostFileSource : public FileSource {
 public:
  std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) override {
    return std::make_unique<CFile>(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
  }
  std::unique_ptr<FolderListing> ListFolder(const std::string& dir) override {
    return std::make_unique<DirectoryListing>(dir);
  }
  PathInfo Inspect(const std::string& path) override { return InspectPath(path); }
};

}  // namespace

FileSource& HostFiles() {
  // A function-local static is made once, on the first call, with thread-safe initialisation, and
  // every caller afterwards gets that same object.
  static HostFileSource files;
  return files;
}

}  // namespace platform
