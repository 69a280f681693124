// Simulated device services on desktop Windows, which has no shared-arguments
// region, no "MIS1:" driver and no power manager to reboot a TZ480: the region
// is a view of a file mapping of shared_args.bin, "MIS1:" reads mis1.bin,
// reboot requests go to power.log (with "\n" line ends, so that the log reads
// the same as on Linux).
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/device_services_simulated.h"
#include "platform/device_services_simulated_text.h"

namespace platform {
namespace {

using simulated::kErrorGenFailure;
using simulated::kErrorInvalidHandle;
using simulated::kErrorInvalidParameter;
using simulated::kErrorNotSupported;

// Closes a file handle at the end of a scope.
class HandleCloser {
 public:
  explicit HandleCloser(HANDLE handle) : handle_(handle) {}
  ~HandleCloser() {
    if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) ::CloseHandle(handle_);
  }
  HandleCloser(const HandleCloser&) = delete;
  HandleCloser& operator=(const HandleCloser&) = delete;

 private:
  HANDLE handle_;
};

// The length of an open file; false when it cannot be taken.
bool FileLength(HANDLE file, std::uint64_t& length) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size)) return false;
  length = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

}  // namespace

struct SimulatedDeviceServices::Impl {
  std::wstring folder;  // the device folder, ending in '\'
  bool folderValid = false;
  std::uint32_t lastError = 0;
  struct Mapping {
    HANDLE section;
    void* view;
  };
  std::vector<Mapping> mappings;
  std::map<DeviceHandle, HANDLE> handles;  // open "MIS1:" handles and their files
  DeviceHandle nextHandle = 0x100;

  // False (last error 3) when the folder could not be named, so that nothing is opened.
  bool CheckFolder() {
    if (!folderValid) lastError = ERROR_PATH_NOT_FOUND;
    return folderValid;
  }

  std::wstring PathOf(const char* name) const {
    std::wstring path = folder;
    for (const char* c = name; *c != '\0'; ++c) path.push_back(static_cast<wchar_t>(*c));
    return path;
  }

  void TakeSystemError() { lastError = static_cast<std::uint32_t>(::GetLastError()); }

  // Appends one line and "\n" to power.log; false (with the last error) when it cannot.
  bool AppendPowerLog(const std::string& line) {
    if (!CheckFolder()) return false;
    const HANDLE log = ::CreateFileW(PathOf(kSimPowerLogFile).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) {
      TakeSystemError();
      return false;
    }
    HandleCloser closer(log);
    const std::string text = line + "\n";
    DWORD written = 0;
    if (!::WriteFile(log, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
      TakeSystemError();
      return false;
    }
    if (written != text.size()) {
      lastError = kErrorGenFailure;
      return false;
    }
    return true;
  }
};

SimulatedDeviceServices::SimulatedDeviceServices(const std::string& folder) : impl_(std::make_unique<Impl>()) {
  // The folder comes as UTF-8; the file calls take wide paths.
  std::u16string wide;
  impl_->folderValid = !folder.empty() && FromUtf8(folder, wide);
  impl_->folder.assign(wide.begin(), wide.end());
  if (!impl_->folder.empty() && impl_->folder.back() != L'\\' && impl_->folder.back() != L'/') {
    impl_->folder.push_back(L'\\');
  }
}

SimulatedDeviceServices::~SimulatedDeviceServices() {
  for (const auto& m : impl_->mappings) {
    ::UnmapViewOfFile(m.view);
    ::CloseHandle(m.section);
  }
  for (const auto& [handle, file] : impl_->handles) ::CloseHandle(file);
}

void* SimulatedDeviceServices::MmMapIoSpace(std::uint64_t physicalAddress, std::uint32_t size, bool /*cacheEnable*/) {
  if (physicalAddress != kSimSharedArgsPhysicalAddress || size == 0) {
    impl_->lastError = kErrorInvalidParameter;
    return nullptr;
  }
  if (!impl_->CheckFolder()) return nullptr;
  const HANDLE file =
      ::CreateFileW(impl_->PathOf(kSimSharedArgsFile).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    impl_->TakeSystemError();
    return nullptr;
  }
  HandleCloser fileCloser(file);  // the section keeps the file
  std::uint64_t length = 0;
  if (!FileLength(file, length) || length != size) {
    impl_->lastError = kErrorInvalidParameter;
    return nullptr;
  }
  const HANDLE section = ::CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  if (section == nullptr) {
    impl_->TakeSystemError();
    return nullptr;
  }
  void* view = ::MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size);
  if (view == nullptr) {
    impl_->TakeSystemError();
    ::CloseHandle(section);
    return nullptr;
  }
  impl_->mappings.push_back({section, view});
  return view;
}

DeviceHandle SimulatedDeviceServices::CreateDeviceFile(std::u16string_view name, std::uint32_t /*access*/,
                                                       std::uint32_t /*shareMode*/, std::uint32_t /*creation*/) {
  if (!simulated::IsMis1DeviceName(name)) {
    impl_->lastError = ERROR_FILE_NOT_FOUND;
    return kInvalidDeviceHandle;
  }
  if (!impl_->CheckFolder()) return kInvalidDeviceHandle;
  const HANDLE file =
      ::CreateFileW(impl_->PathOf(kSimMis1File).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    impl_->TakeSystemError();
    return kInvalidDeviceHandle;
  }
  const DeviceHandle handle = impl_->nextHandle++;
  impl_->handles.emplace(handle, file);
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
  std::uint64_t length = 0;
  if (!FileLength(it->second, length) || length != outSize || out == nullptr) {
    impl_->lastError = kErrorInvalidParameter;
    return false;
  }
  // Read the whole answer first, so a failed request leaves the caller's buffer alone.
  std::vector<unsigned char> answer(outSize);
  if (::SetFilePointer(it->second, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    impl_->TakeSystemError();
    return false;
  }
  DWORD done = 0;
  if (!::ReadFile(it->second, answer.data(), outSize, &done, nullptr)) {
    impl_->TakeSystemError();
    return false;
  }
  if (done != outSize) {
    impl_->lastError = kErrorGenFailure;
    return false;
  }
  std::copy(answer.begin(), answer.end(), static_cast<unsigned char*>(out));
  return true;
}

void SimulatedDeviceServices::CloseHandle(DeviceHandle handle) {
  const auto it = impl_->handles.find(handle);
  if (it == impl_->handles.end()) return;
  ::CloseHandle(it->second);
  impl_->handles.erase(it);
}

bool SimulatedDeviceServices::KernelIoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* /*out*/,
                                              std::uint32_t /*outSize*/) {
  bool understood = false;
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
  if (!impl_->AppendPowerLog(simulated::PowerStateLogLine(stateName, stateFlags, options))) return impl_->lastError;
  return 0;
}

std::uint32_t SimulatedDeviceServices::GetLastError() const { return impl_->lastError; }

}  // namespace platform
