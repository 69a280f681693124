// Writing a whole file on POSIX: a temporary file, written and synced, then
// linked (nothing replaced) or renamed (replacing) into place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/files/directory_listing.h"
#include "platform/files/file_writer.h"

namespace platform {

namespace {

// A name no run recognises (it ends in "tmp") and no other writer uses.
std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  return ".image-auditor-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool WriteFileInPlace(const std::string& dir, const std::string& name, std::string_view bytes, bool replace,
                      std::string& error) {
  const std::string temporary = JoinPath(dir, TemporaryName());
  const std::string target = JoinPath(dir, name);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok) {
    if (replace) {
      ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    } else {
      // link() never replaces: an existing target makes it fail with EEXIST.
      ok = ::link(temporary.c_str(), target.c_str()) == 0;
      saved = errno;
      // A file system without hard links (FAT on a card, for one): rename,
      // having looked that nothing stands under the name.
      struct stat existing {};
      if (!ok && saved != EEXIST && ::lstat(target.c_str(), &existing) != 0 && errno == ENOENT) {
        ok = ::rename(temporary.c_str(), target.c_str()) == 0;
      }
    }
    if (!ok) saved = errno;
  }
  ::unlink(temporary.c_str());  // after rename() there is nothing left to remove
  if (!ok) error = std::strerror(saved);
  return ok;
}

}  // namespace platform
