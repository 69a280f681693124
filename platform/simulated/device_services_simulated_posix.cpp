// The simulated device's files on POSIX: opened without following a symbolic
// link and without blocking, used only when they are regular files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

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

// The end of the run: the region goes back to its file.
SimulatedDeviceServices::~SimulatedDeviceServices() { WriteBackRegion(); }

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

bool SimulatedDeviceServices::RewriteDeviceFile(const char* name, const std::vector<std::uint8_t>& bytes,
                                                std::string& why) {
  int error = 0;
  const int fd = impl_->OpenRegular(name, O_WRONLY, error, why);
  if (fd < 0) {
    lastError_ = static_cast<std::uint32_t>(error);
    return false;
  }
  FdCloser closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) != bytes.size()) {
    lastError_ = simulated::kErrorGenFailure;
    why = "its size changed during the run (" + std::to_string(st.st_size) + " bytes)";
    return false;
  }
  const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), 0);
  if (n != static_cast<ssize_t>(bytes.size())) {
    lastError_ = n < 0 ? static_cast<std::uint32_t>(errno) : simulated::kErrorGenFailure;
    why = n < 0 ? ErrnoText(errno) : "written only in part";
    return false;
  }
  return true;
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

}  // namespace platform
