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

#include "platform/device_services_simulated.h"
#include "platform/device_services_simulated_text.h"

namespace platform {
namespace {

using simulated::kErrorGenFailure;
using simulated::kErrorInvalidHandle;
using simulated::kErrorInvalidParameter;
using simulated::kErrorNotSupported;

}  // namespace

// Keeps the simulated device's state: the folder that holds its files, the last error, every
// mapping still to be unmapped, and the open "MIS1:" handles with their descriptors.
struct SimulatedDeviceServices::Impl {
  std::string folder;
  std::uint32_t lastError = 0;
  struct Mapping {
    void* address;
    std::size_t size;
  };
  std::vector<Mapping> mappings;
  std::map<DeviceHandle, int> handles;  // open "MIS1:" handles and their descriptors
  // Handles start at 0x100 and only count up, so none is ever the null handle 0.
  DeviceHandle nextHandle = 0x100;

  std::string PathOf(const char* name) const { return folder + "/" + name; }

  // Appends one line to power.log; false (with the last error) when it cannot.
  bool AppendPowerLog(const std::string& line) {
    // O_APPEND puts each line at the end of the log, and the file is created when it is missing.
    const int fd = ::open(PathOf(kSimPowerLogFile).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
      lastError = static_cast<std::uint32_t>(errno);
      return false;
    }
    const std::string text = line + "\n";
    const ssize_t written = ::write(fd, text.data(), text.size());
    // errno is saved before close, which may overwrite it.
    const int savedErrno = errno;
    ::close(fd);
    // A short write leaves errno unset, so it is reported as a general failure.
    if (written != static_cast<ssize_t>(text.size())) {
      lastError = written < 0 ? static_cast<std::uint32_t>(savedErrno) : kErrorGenFailure;
      return false;
    }
    return true;
  }
};

SimulatedDeviceServices::SimulatedDeviceServices(const std::string& folder) : impl_(std::make_unique<Impl>()) {
  impl_->folder = folder;
}

// Every mapping made and every handle not closed by the caller is released here, so a caller need
// not close them.
SimulatedDeviceServices::~SimulatedDeviceServices() {
  for (const auto& m : impl_->mappings) ::munmap(m.address, m.size);
  for (const auto& [handle, fd] : impl_->handles) ::close(fd);
}

// Only the shared-arguments address is accepted. Any other address, or a size of 0, gives invalid
// parameter, and cacheEnable is ignored.
void* SimulatedDeviceServices::MmMapIoSpace(std::uint64_t physicalAddress, std::uint32_t size, bool /*cacheEnable*/) {
  if (physicalAddress != kSimSharedArgsPhysicalAddress || size == 0) {
    impl_->lastError = kErrorInvalidParameter;
    return nullptr;
  }
  const int fd = ::open(impl_->PathOf(kSimSharedArgsFile).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    impl_->lastError = static_cast<std::uint32_t>(errno);
    return nullptr;
  }
  struct stat st {};
  // The file must be a regular file of exactly size bytes. A mapping past the end of the file
  // would leave pages whose access raises SIGBUS.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(size)) {
    impl_->lastError = kErrorInvalidParameter;
    ::close(fd);
    return nullptr;
  }
  // MAP_SHARED makes every write through the mapping reach shared_args.bin.
  void* address = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  const int savedErrno = errno;
  ::close(fd);  // the mapping keeps the file
  if (address == MAP_FAILED) {
    impl_->lastError = static_cast<std::uint32_t>(savedErrno);
    return nullptr;
  }
  // The mapping is kept so the destructor can unmap it. Repeated calls each add a new mapping.
  impl_->mappings.push_back({address, size});
  return address;
}

DeviceHandle SimulatedDeviceServices::CreateDeviceFile(std::u16string_view name, std::uint32_t /*access*/,
                                                       std::uint32_t /*shareMode*/, std::uint32_t /*creation*/) {
  // Any name that is not "MIS1:" is refused with ENOENT. Access, share mode and creation are
  // ignored.
  if (!simulated::IsMis1DeviceName(name)) {
    impl_->lastError = ENOENT;
    return kInvalidDeviceHandle;
  }
  const int fd = ::open(impl_->PathOf(kSimMis1File).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    impl_->lastError = static_cast<std::uint32_t>(errno);
    return kInvalidDeviceHandle;
  }
  // Each call opens its own descriptor of mis1.bin and gets a fresh handle.
  const DeviceHandle handle = impl_->nextHandle++;
  impl_->handles.emplace(handle, fd);
  return handle;
}

bool SimulatedDeviceServices::DeviceIoControl(DeviceHandle handle, std::uint32_t code, const void* /*in*/,
                                              std::uint32_t /*inSize*/, void* out, std::uint32_t outSize) {
  // Handles already closed or never issued give invalid handle.
  const auto it = impl_->handles.find(handle);
  if (it == impl_->handles.end()) {
    impl_->lastError = kErrorInvalidHandle;
    return false;
  }
  if (code != kIoctlMisSysinfoRequest) {
    impl_->lastError = kErrorNotSupported;
    return false;
  }
  struct stat st {};
  // mis1.bin must be exactly outSize bytes, so the answer fills the caller's buffer completely.
  if (::fstat(it->second, &st) != 0 || st.st_size != static_cast<off_t>(outSize) || out == nullptr) {
    impl_->lastError = kErrorInvalidParameter;
    return false;
  }
  // Read the whole answer first, so a failed request leaves the caller's buffer alone.
  std::vector<unsigned char> answer(outSize);
  std::size_t done = 0;
  while (done < answer.size()) {
    // pread reads at an explicit offset, so each request starts at byte 0 no matter what earlier
    // requests did. A read interrupted by a signal is retried.
    const ssize_t n = ::pread(it->second, answer.data() + done, answer.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // A read of 0 bytes before the end means the file shrank, which is reported as a general
    // failure.
    if (n <= 0) {
      impl_->lastError = n < 0 ? static_cast<std::uint32_t>(errno) : kErrorGenFailure;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (!answer.empty()) std::memcpy(out, answer.data(), answer.size());
  return true;
}

// Unknown or already closed handles are ignored, so closing twice does nothing.
void SimulatedDeviceServices::CloseHandle(DeviceHandle handle) {
  const auto it = impl_->handles.find(handle);
  if (it == impl_->handles.end()) return;
  ::close(it->second);
  impl_->handles.erase(it);
}

bool SimulatedDeviceServices::KernelIoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* /*out*/,
                                              std::uint32_t /*outSize*/) {
  bool understood = false;
  // Each request is logged, understood or not. If the log cannot be written, the call fails with
  // the error from the log write, before the request is judged.
  const std::string line = simulated::KernelIoControlLogLine(code, in, inSize, understood);
  if (!impl_->AppendPowerLog(line)) return false;
  if (!understood) {
    impl_->lastError = kErrorNotSupported;  // recorded, but not understood
    return false;
  }
  return true;
}

std::uint32_t SimulatedDeviceServices::SetSystemPowerState(std::u16string_view stateName, std::uint32_t stateFlags,
                                                           std::uint32_t options) {
  // The power state is only logged. The call returns 0 on success, or the error from the failed
  // log write.
  if (!impl_->AppendPowerLog(simulated::PowerStateLogLine(stateName, stateFlags, options))) return impl_->lastError;
  return 0;
}

std::uint32_t SimulatedDeviceServices::GetLastError() const { return impl_->lastError; }

}  // namespace platform
