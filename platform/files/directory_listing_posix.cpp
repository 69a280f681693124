// Directory listing and working directory on POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files/directory_listing.h"
#include "platform/files/long_path_posix.h"

namespace platform {

std::string CurrentDirectory() {
  // Grow the buffer until the whole path fits: no length limit applies.
  std::vector<char> buffer(512);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + '/' + name;
}

struct DirectoryListing::Impl {
  DIR* dir = nullptr;
  std::string error;  // why opendir failed
};

DirectoryListing::DirectoryListing(const std::string& dir) : impl_(std::make_unique<Impl>()) {
  // Opened through a descriptor, so a folder of any path length can be listed.
  const int fd = posix::OpenLongPath(dir, O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    impl_->dir = ::fdopendir(fd);
    if (impl_->dir == nullptr) {
      const int error = errno;
      ::close(fd);
      errno = error;
    }
  }
  if (impl_->dir == nullptr) impl_->error = std::strerror(errno);
}

DirectoryListing::~DirectoryListing() {
  if (impl_->dir != nullptr) ::closedir(impl_->dir);
}

bool DirectoryListing::IsOpen() const noexcept { return impl_->dir != nullptr; }

const std::string& DirectoryListing::ErrorText() const noexcept { return impl_->error; }

bool DirectoryListing::Next(std::string& name) {
  if (impl_->dir == nullptr) return false;
  // A read error ends the listing like its end does.
  const dirent* entry = ::readdir(impl_->dir);
  if (entry == nullptr) return false;
  name = entry->d_name;
  return true;
}

}  // namespace platform
