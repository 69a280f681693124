// Simulated device services on POSIX: the region is a MAP_SHARED mapping of
// shared_args.bin, "MIS1:" reads mis1.bin, reboot requests go to power.log.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/simulated/device_services_simulated.h"
#include "platform/simulated/device_services_simulated_text.h"

namespace platform {
namespace {

using simulated::kErrorGenFailure;
using simulated::kErrorInvalidHandle;
using simulated::kErrorInvalidParameter;
using simulated::kErrorNotSupported;

}  // namespace

struct SimulatedDeviceServices::Impl {
  Impl(const std::string& folder, std::uint32_t& lastError) : folder(folder), lastError(lastError) {}

  std::string folder;
  std::uint32_t& lastError;  // the services' last error
  struct Mapping {
    void* address;
    std::size_t size;
  };
  std::vector<Mapping> mappings;
  std::map<DeviceHandle, int> handles;  // open "MIS1:" handles and their descriptors
  DeviceHandle nextHandle = 0x100;

  // Opens name in the device folder (a file O_CREAT makes gets mode 0644); -1, with the last error, when it cannot.
  int Open(const char* name, int flags) {
    const int fd = ::open((folder + "/" + name).c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) lastError = static_cast<std::uint32_t>(errno);
    return fd;
  }
};

SimulatedDeviceServices::SimulatedDeviceServices(const std::string& folder)
    : impl_(std::make_unique<Impl>(folder, lastError_)) {}

SimulatedDeviceServices::~SimulatedDeviceServices() {
  for (const auto& m : impl_->mappings) ::munmap(m.address, m.size);
  for (const auto& [handle, fd] : impl_->handles) ::close(fd);
}

void* SimulatedDeviceServices::MmMapIoSpace(std::uint64_t physicalAddress, std::uint32_t size, bool /*cacheEnable*/) {
  if (physicalAddress != kSimSharedArgsPhysicalAddress || size == 0) {
    lastError_ = kErrorInvalidParameter;
    return nullptr;
  }
  const int fd = impl_->Open(kSimSharedArgsFile, O_RDWR);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(size)) {
    lastError_ = kErrorInvalidParameter;
    ::close(fd);
    return nullptr;
  }
  void* address = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  const int savedErrno = errno;
  ::close(fd);  // the mapping keeps the file
  if (address == MAP_FAILED) {
    lastError_ = static_cast<std::uint32_t>(savedErrno);
    return nullptr;
  }
  impl_->mappings.push_back({address, size});
  return address;
}

DeviceHandle SimulatedDeviceServices::CreateDeviceFile(std::u16string_view name, std::uint32_t /*access*/,
                                                       std::uint32_t /*shareMode*/, std::uint32_t /*creation*/) {
  if (!simulated::IsMis1DeviceName(name)) {
    lastError_ = ENOENT;
    return kInvalidDeviceHandle;
  }
  const int fd = impl_->Open(kSimMis1File, O_RDONLY);
  if (fd < 0) return kInvalidDeviceHandle;
  const DeviceHandle handle = impl_->nextHandle++;
  impl_->handles.emplace(handle, fd);
  return handle;
}

bool SimulatedDeviceServices::DeviceIoControl(DeviceHandle handle, std::uint32_t code, const void* /*in*/,
                                              std::uint32_t /*inSize*/, void* out, std::uint32_t outSize) {
  const auto it = impl_->handles.find(handle);
  if (it == impl_->handles.end()) {
    lastError_ = kErrorInvalidHandle;
    return false;
  }
  if (code != kIoctlMisSysinfoRequest) {
    lastError_ = kErrorNotSupported;
    return false;
  }
  struct stat st {};
  if (::fstat(it->second, &st) != 0 || st.st_size != static_cast<off_t>(outSize) || out == nullptr) {
    lastError_ = kErrorInvalidParameter;
    return false;
  }
  // Read the whole answer first, so a failed request leaves the caller's buffer alone.
  std::vector<unsigned char> answer(outSize);
  std::size_t done = 0;
  while (done < answer.size()) {
    const ssize_t n = ::pread(it->second, answer.data() + done, answer.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      lastError_ = n < 0 ? static_cast<std::uint32_t>(errno) : kErrorGenFailure;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (!answer.empty()) std::memcpy(out, answer.data(), answer.size());
  return true;
}

void SimulatedDeviceServices::CloseHandle(DeviceHandle handle) {
  const auto it = impl_->handles.find(handle);
  if (it == impl_->handles.end()) return;
  ::close(it->second);
  impl_->handles.erase(it);
}

bool SimulatedDeviceServices::AppendPowerLog(const std::string& line) {
  const int fd = impl_->Open(kSimPowerLogFile, O_WRONLY | O_CREAT | O_APPEND);
  if (fd < 0) return false;
  const std::string text = line + "\n";
  const ssize_t written = ::write(fd, text.data(), text.size());
  const int savedErrno = errno;
  ::close(fd);
  if (written != static_cast<ssize_t>(text.size())) {
    lastError_ = written < 0 ? static_cast<std::uint32_t>(savedErrno) : kErrorGenFailure;
    return false;
  }
  return true;
}

}  // namespace platform
