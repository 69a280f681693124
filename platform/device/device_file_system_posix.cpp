/*
 * Serves device paths from two host folders. HostPath splits a device path and joins its
 * components under the card or root folder; Open opens the result read-only and keeps only regular
 * files; FindFirst lists a folder and collects the names DeviceNameMatches accepts. Failures store
 * an errno or a device error code in lastError_, which every opened file writes through a
 * reference, so the file system has to outlive its files.
 */
#include "platform/device/device_file_system_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/device/debug_output.h"
#include "platform/device/device_name_match.h"
#include "platform/device/device_path.h"

namespace platform {
namespace {

// A file descriptor that reports its failures into the file system's last-error slot.
class PosixDeviceFile : public DeviceFile {
 public:
  PosixDeviceFile(int fd, std::uint32_t& lastError) : fd_(fd), lastError_(lastError) {}
  ~PosixDeviceFile() override { ::close(fd_); }
  PosixDeviceFile(const PosixDeviceFile&) = delete;
  PosixDeviceFile& operator=(const PosixDeviceFile&) = delete;

  bool Seek(std::uint32_t position) override {
    if (position >= 0x80000000u) {  // the device takes the distance as a signed 32-bit value
      lastError_ = EINVAL;
      return false;
    }
    // Positions past the end succeed; a later Read then delivers 0 bytes.
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) {
      lastError_ = static_cast<std::uint32_t>(errno);
      return false;
    }
    return true;
  }

  bool Read(void* buffer, std::uint32_t count, std::uint32_t& bytesRead) override {
    bytesRead = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    // read may deliver less than asked, so the loop continues until count bytes, end of file or an
    // error; EINTR is retried.
    while (bytesRead < count) {
      const ssize_t n = ::read(fd_, out + bytesRead, count - bytesRead);
      if (n < 0) {
        if (errno == EINTR) continue;
        lastError_ = static_cast<std::uint32_t>(errno);
        return false;
      }
      if (n == 0) break;  // end of file: a short read, not a failure
      bytesRead += static_cast<std::uint32_t>(n);
    }
    return true;
  }

  std::uint64_t Length() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
      lastError_ = static_cast<std::uint32_t>(errno);
      // The sentinel the DeviceFile interface gives for a length that cannot be taken.
      return 0xFFFFFFFFu;
    }
    return static_cast<std::uint64_t>(st.st_size);
  }

 private:
  int fd_;
  std::uint32_t& lastError_;
};

}  // namespace

PosixDeviceFileSystem::PosixDeviceFileSystem(std::filesystem::path cardFolder, std::filesystem::path rootFolder)
    : card_(std::move(cardFolder)), root_(std::move(rootFolder)) {}

bool PosixDeviceFileSystem::HostPath(std::u16string_view devicePath, std::filesystem::path& hostPath) const {
  DevicePathParts parts;
  if (!SplitDevicePath(devicePath, u"/", parts)) return false;
  std::filesystem::path result = parts.onCard ? card_ : root_;
  // Example: "\Storage Card\NK.OUT" becomes card_ / "NK.OUT", each component converted to UTF-8.
  for (const std::u16string_view part : parts.components) result /= ToUtf8(part);
  hostPath = result;
  return true;
}

std::unique_ptr<DeviceFile> PosixDeviceFileSystem::Open(std::u16string_view devicePath) {
  std::filesystem::path host;
  if (!HostPath(devicePath, host)) {
    // A refused path reports EINVAL, the code the shared tests expect on this host.
    lastError_ = EINVAL;
    return nullptr;
  }
  // Non-blocking, so that a named pipe is refused by the type test below instead of waiting for a writer.
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    lastError_ = static_cast<std::uint32_t>(errno);
    return nullptr;
  }
  struct stat st {};
  // Checking the open descriptor tests the very file that was opened.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    lastError_ = S_ISDIR(st.st_mode) ? EISDIR : EACCES;  // the device opens files only
    ::close(fd);
    return nullptr;
  }
  // The new file takes over fd and closes it when destroyed.
  return std::make_unique<PosixDeviceFile>(fd, lastError_);
}

std::unique_ptr<DeviceFileSearch> PosixDeviceFileSystem::FindFirst(std::u16string_view pathPattern) {
  std::u16string_view folderPath;
  std::u16string_view pattern;
  std::filesystem::path host;
  // Here the device's own code 123 is stored, not an errno.
  if (!SplitSearchPath(pathPattern, folderPath, pattern) || !HostPath(folderPath, host)) {
    lastError_ = kErrorInvalidName;
    return nullptr;
  }
  DIR* dir = ::opendir(host.c_str());
  if (dir == nullptr) {
    lastError_ = kErrorPathNotFound;
    return nullptr;
  }
  std::vector<std::u16string> names;
  // Matches are collected in readdir's order, which depends on the host.
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view raw = entry->d_name;
    if (raw == "." || raw == "..") continue;
    std::u16string name;
    if (!FromUtf8(raw, name) || name.find(u'\\') != std::u16string::npos) continue;  // no device name
    // An empty pattern, as for a path ending in '\', keeps no name.
    if (!pattern.empty() && DeviceNameMatches(pattern, name)) names.push_back(std::move(name));
  }
  ::closedir(dir);
  return SearchOverMatches(std::move(names), lastError_);
}

}  // namespace platform
