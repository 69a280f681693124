// The simulated device's files on POSIX: opened without following a symbolic
// link and without blocking, used only when they are regular files.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/simulated/device_services_simulated.h"
#include "platform/simulated/device_services_simulated_text.h"

namespace platform {
namespace {

// Closes a descriptor at the end of a scope.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

std::string ErrnoText(int error) {
  if (error == ELOOP) return "a symbolic link, not the device's own file";
  return std::strerror(error);
}

}  // namespace

struct SimulatedDeviceServices::Impl {
  std::string folder;
  int regionFd = -1;        // shared_args.bin, open for reading and writing from the mapping on
  struct stat regionId {};  // the file mapped: its device and inode

  // Opens name in the device folder: never through a symbolic link, never blocking (a pipe
  // without a partner would wait for ever), and only when it is a regular file. -1, with
  // error and why set, otherwise.
  int OpenRegular(const char* name, int flags, int& error, std::string& why) const {
    const int fd = ::open((folder + "/" + name).c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
      error = errno;
      why = ErrnoText(error);
      return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      error = EINVAL;
      why = "not a regular file";
      ::close(fd);
      return -1;
    }
    // Reads and writes of a regular file do not block; clear the flag all the same.
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
};

SimulatedDeviceServices::SimulatedDeviceServices(const std::string& folder, bool dryRun)
    : dryRun_(dryRun), impl_(std::make_unique<Impl>()) {
  impl_->folder = folder;
}

SimulatedDeviceServices::SimulatedDeviceServices(NoHostFolder, bool dryRun) : dryRun_(dryRun) {}

SimulatedDeviceServices::~SimulatedDeviceServices() {
  if (impl_ && impl_->regionFd >= 0) ::close(impl_->regionFd);
}

bool SimulatedDeviceServices::ReadDeviceFile(const char* name, std::size_t limit, std::vector<std::uint8_t>& bytes,
                                             std::uint64_t& found, std::string& why) {
  int error = 0;
  const int fd = impl_->OpenRegular(name, O_RDONLY, error, why);
  if (fd < 0) {
    lastError_ = static_cast<std::uint32_t>(error);
    return false;
  }
  FdCloser closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    lastError_ = static_cast<std::uint32_t>(errno);
    why = ErrnoText(errno);
    return false;
  }
  found = static_cast<std::uint64_t>(st.st_size);
  bytes.clear();
  if (found > limit) return true;
  bytes.resize(static_cast<std::size_t>(found));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      lastError_ = n < 0 ? static_cast<std::uint32_t>(errno) : simulated::kErrorGenFailure;
      why = n < 0 ? ErrnoText(errno) : "shorter than its length";
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

SimulatedDeviceServices::KeyFolder SimulatedDeviceServices::ListKeyFolder(std::vector<std::string>& names,
                                                                          std::string& why) {
  const std::string path = impl_->folder + "/" + kSimTrustedKeysFolder;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return KeyFolder::missing;
    why = ErrnoText(errno);
    return KeyFolder::unreadable;
  }
  if (S_ISLNK(st.st_mode)) {
    why = ErrnoText(ELOOP);
    return KeyFolder::notFolder;
  }
  if (!S_ISDIR(st.st_mode)) {
    why = "not a folder";
    return KeyFolder::notFolder;
  }
  // Opened without following a link put in its place since, and checked again as a folder.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (dir == nullptr) {
    why = ErrnoText(errno);
    if (fd >= 0) ::close(fd);
    return KeyFolder::unreadable;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) {
    why = ErrnoText(error);
    return KeyFolder::unreadable;
  }
  return KeyFolder::listed;
}

bool SimulatedDeviceServices::AppendPowerLogLine(const std::string& line, std::string& why) {
  int error = 0;
  const int fd = impl_->OpenRegular(kSimPowerLogFile, O_WRONLY | O_CREAT | O_APPEND, error, why);
  if (fd < 0) {
    lastError_ = static_cast<std::uint32_t>(error);
    return false;
  }
  FdCloser closer(fd);
  const std::string text = line + "\n";
  const ssize_t written = ::write(fd, text.data(), text.size());
  if (written != static_cast<ssize_t>(text.size())) {
    lastError_ = written < 0 ? static_cast<std::uint32_t>(errno) : simulated::kErrorGenFailure;
    why = written < 0 ? ErrnoText(errno) : "written only in part";
    return false;
  }
  return true;
}

bool SimulatedDeviceServices::ReadDeviceFileTail(const char* name, std::size_t limit, std::vector<std::uint8_t>& bytes,
                                                 std::string& why) {
  int error = 0;
  const int fd = impl_->OpenRegular(name, O_RDONLY, error, why);
  if (fd < 0) {
    lastError_ = static_cast<std::uint32_t>(error);
    return false;
  }
  FdCloser closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    lastError_ = static_cast<std::uint32_t>(errno);
    why = ErrnoText(errno);
    return false;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const std::size_t count = size < limit ? static_cast<std::size_t>(size) : limit;
  bytes.assign(count, 0);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, bytes.data() + done, count - done, static_cast<off_t>(size - count + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the file shrank: what was read is its end
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return true;
}

bool SimulatedDeviceServices::OpenRegionFile(std::uint64_t& found, std::string& why) {
  int error = 0;
  const int fd = impl_->OpenRegular(kSimSharedArgsFile, O_RDWR, error, why);
  if (fd < 0) {
    lastError_ = static_cast<std::uint32_t>(error);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    // Without any write permission the file is read-only memory, also for a user whom the
    // system would let write it.
    lastError_ = EACCES;
    why = "read-only (no write permission)";
    ::close(fd);
    return false;
  }
  found = static_cast<std::uint64_t>(st.st_size);
  impl_->regionFd = fd;
  impl_->regionId = st;
  return true;
}

bool SimulatedDeviceServices::RegionFileIntact(std::size_t size, bool forWriting, std::string& why) {
  struct stat open {};
  if (::fstat(impl_->regionFd, &open) != 0) {
    why = ErrnoText(errno);
    return false;
  }
  struct stat named {};
  const std::string path = impl_->folder + "/" + kSimSharedArgsFile;
  if (::lstat(path.c_str(), &named) != 0) {
    why = "it was removed during the run";
    return false;
  }
  if (named.st_dev != impl_->regionId.st_dev || named.st_ino != impl_->regionId.st_ino) {
    why = "it was replaced during the run";
    return false;
  }
  if (open.st_nlink == 0) {
    why = "it was removed during the run";
    return false;
  }
  if (static_cast<std::uint64_t>(open.st_size) != size) {
    why = "its size changed during the run (" + std::to_string(open.st_size) + " bytes)";
    return false;
  }
  if (forWriting && (open.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    why = "it was made read-only during the run";
    return false;
  }
  return true;
}

namespace {

// Repeats a positioned read or write (transfer(done) moves the bytes from done on) until count
// bytes are done; false, with why, when it fails or moves nothing (then shortText says why).
template <typename Transfer>
bool TransferAll(const Transfer& transfer, std::size_t count, const char* shortText, std::string& why) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = transfer(done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = n < 0 ? ErrnoText(errno) : shortText;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool SimulatedDeviceServices::ReadRegionFile(std::size_t offset, std::span<std::uint8_t> out, std::string& why) {
  const int fd = impl_->regionFd;
  return TransferAll(
      [&](std::size_t done) {
        return ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      },
      out.size(), "it ended early", why);
}

bool SimulatedDeviceServices::WriteRegionFile(std::size_t offset, std::span<const std::uint8_t> bytes,
                                              std::string& why) {
  const int fd = impl_->regionFd;
  return TransferAll(
      [&](std::size_t done) {
        return ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
      },
      bytes.size(), "written only in part", why);
}

}  // namespace platform
