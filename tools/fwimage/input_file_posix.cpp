// Input files on POSIX: opened without waiting, then looked at through the
// descriptor, so what is read is what was looked at.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tools/fwimage/input_file.h"

namespace fwtool {

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// Why a file of this mode is not read; empty for a regular file.
std::string RefusalOf(mode_t mode) {
  if (S_ISREG(mode)) return "";
  return S_ISDIR(mode) ? "it is a folder" : "it is not a regular file";
}

}  // namespace

bool InputFile::Open(const std::string& path, std::string& error) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  notFound_ = false;
  // Looked at before opening, so that a pipe, socket or device is not opened at all...
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !RefusalOf(info.st_mode).empty()) {
    error = RefusalOf(info.st_mode);
    return false;
  }
  // ...and again through the descriptor, for whatever came under the name in between.
  // O_NONBLOCK: opening a pipe does not wait for a writer, nor a device for its line.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    notFound_ = errno == ENOENT;
    error = std::strerror(errno);
    return false;
  }
  if (::fstat(fd, &info) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  if (!RefusalOf(info.st_mode).empty()) {
    error = RefusalOf(info.st_mode);
    ::close(fd);
    return false;
  }
  // A regular file never blocks; reads are ordinary reads again.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  length_ = static_cast<std::uint64_t>(info.st_size);
  return true;
}

std::optional<std::size_t> InputFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes,
                                             std::string& error) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace fwtool
