// Simulated device services on POSIX: the region is a MAP_SHARED mapping of
// shared_args.bin, "MIS1:" reads mis1.bin, reboot requests go to power.log.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/device_services_simulated.h"

namespace platform {
namespace {

// Error codes of the platform for failures that have no errno behind them.
constexpr std::uint32_t kErrorInvalidHandle = 6;
constexpr std::uint32_t kErrorGenFailure = 31;
constexpr std::uint32_t kErrorNotSupported = 50;
constexpr std::uint32_t kErrorInvalidParameter = 87;

constexpr std::u16string_view kMis1DeviceName = u"MIS1:";

// A printable 8-bit form of a state name (only ASCII is expected).
std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The platform's device names are case-insensitive.
bool SameDeviceName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - u'a' + u'A');
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - u'a' + u'A');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

struct SimulatedDeviceServices::Impl {
  std::string folder;
  std::uint32_t lastError = 0;
  struct Mapping {
    void* address;
    std::size_t size;
  };
  std::vector<Mapping> mappings;
  std::map<DeviceHandle, int> handles;  // open "MIS1:" handles and their descriptors
  DeviceHandle nextHandle = 0x100;

  std::string PathOf(const char* name) const { return folder + "/" + name; }

  // Appends one line to power.log; false (with the last error) when it cannot.
  bool AppendPowerLog(const std::string& line) {
    const int fd = ::open(PathOf(kSimPowerLogFile).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
      lastError = static_cast<std::uint32_t>(errno);
      return false;
    }
    const std::string text = line + "\n";
    const ssize_t written = ::write(fd, text.data(), text.size());
    const int savedErrno = errno;
    ::close(fd);
    if (written != static_cast<ssize_t>(text.size())) {
      lastError = written < 0 ? static_cast<std::uint32_t>(savedErrno) : kErrorGenFailure;
      return false;
    }
    return true;
  }
};

SimulatedDeviceServices::SimulatedDeviceServices(std::string folder) : impl_(std::make_unique<Impl>()) {
  impl_->folder = std::move(folder);
}

SimulatedDeviceServices::~SimulatedDeviceServices() {
  for (const auto& m : impl_->mappings) ::munmap(m.address, m.size);
  for (const auto& [handle, fd] : impl_->handles) ::close(fd);
}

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
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(size)) {
    impl_->lastError = kErrorInvalidParameter;
    ::close(fd);
    return nullptr;
  }
  void* address = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  const int savedErrno = errno;
  ::close(fd);  // the mapping keeps the file
  if (address == MAP_FAILED) {
    impl_->lastError = static_cast<std::uint32_t>(savedErrno);
    return nullptr;
  }
  impl_->mappings.push_back({address, size});
  return address;
}

DeviceHandle SimulatedDeviceServices::CreateDeviceFile(std::u16string_view name, std::uint32_t /*access*/,
                                                 std::uint32_t /*shareMode*/, std::uint32_t /*creation*/) {
  if (!SameDeviceName(name, kMis1DeviceName)) {
    impl_->lastError = ENOENT;
    return kInvalidDeviceHandle;
  }
  const int fd = ::open(impl_->PathOf(kSimMis1File).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    impl_->lastError = static_cast<std::uint32_t>(errno);
    return kInvalidDeviceHandle;
  }
  const DeviceHandle handle = impl_->nextHandle++;
  impl_->handles.emplace(handle, fd);
  return handle;
}

bool SimulatedDeviceServices::DeviceIoControl(DeviceHandle handle, std::uint32_t code, const void* /*in*/,
                                              std::uint32_t /*inSize*/, void* out, std::uint32_t outSize) {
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
  if (::fstat(it->second, &st) != 0 || st.st_size != static_cast<off_t>(outSize) || out == nullptr) {
    impl_->lastError = kErrorInvalidParameter;
    return false;
  }
  // Read the whole answer first, so a failed request leaves the caller's buffer alone.
  std::vector<unsigned char> answer(outSize);
  std::size_t done = 0;
  while (done < answer.size()) {
    const ssize_t n = ::pread(it->second, answer.data() + done, answer.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      impl_->lastError = n < 0 ? static_cast<std::uint32_t>(errno) : kErrorGenFailure;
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

bool SimulatedDeviceServices::KernelIoControl(std::uint32_t code, const void* in, std::uint32_t inSize,
                                              void* /*out*/, std::uint32_t /*outSize*/) {
  char line[96];
  if (code == kIoctlHalPreReboot && in != nullptr && inSize == 4) {
    const auto* b = static_cast<const unsigned char*>(in);
    const std::uint32_t value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    std::snprintf(line, sizeof line, "KernelIoControl IOCTL_HAL_PRE_REBOOT %u", static_cast<unsigned>(value));
    return impl_->AppendPowerLog(line);
  }
  // Any other request is recorded but not understood.
  std::snprintf(line, sizeof line, "KernelIoControl 0x%08X %u", static_cast<unsigned>(code),
                static_cast<unsigned>(inSize));
  impl_->AppendPowerLog(line);
  impl_->lastError = kErrorNotSupported;
  return false;
}

std::uint32_t SimulatedDeviceServices::SetSystemPowerState(std::u16string_view stateName, std::uint32_t stateFlags,
                                                           std::uint32_t options) {
  char flags[48];
  std::snprintf(flags, sizeof flags, " 0x%08X 0x%08X", static_cast<unsigned>(stateFlags),
                static_cast<unsigned>(options));
  if (!impl_->AppendPowerLog("SetSystemPowerState " + Narrow(stateName) + flags)) return impl_->lastError;
  return 0;
}

std::uint32_t SimulatedDeviceServices::GetLastError() const { return impl_->lastError; }

}  // namespace platform
