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

#include "platform/device/debug_output.h"
#include "platform/simulated/device_services_simulated.h"
#include "platform/simulated/device_services_simulated_text.h"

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

// The error code of the system call that just failed.
std::uint32_t SystemError() { return static_cast<std::uint32_t>(::GetLastError()); }

// The length of an open file; false when it cannot be taken.
bool FileLength(HANDLE file, std::uint64_t& length) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size)) return false;
  length = static_cast<std::uint64_t>(size.QuadPart);
  return true;
}

}  // namespace

struct SimulatedDeviceServices::Impl {
  explicit Impl(std::uint32_t& lastError) : lastError(lastError) {}

  std::wstring folder;  // the device folder, ending in '\'
  bool folderValid = false;
  std::uint32_t& lastError;  // the services' last error
  struct Mapping {
    HANDLE section;
    void* view;
  };
  std::vector<Mapping> mappings;
  std::map<DeviceHandle, HANDLE> handles;  // open "MIS1:" handles and their files
  DeviceHandle nextHandle = 0x100;

  // CreateFileW on name in the device folder; INVALID_HANDLE_VALUE, with the last error, when
  // it fails. A folder that could not be named opens nothing (last error 3).
  HANDLE Open(const char* name, DWORD access, DWORD shareMode, DWORD creation) {
    if (!folderValid) {
      lastError = ERROR_PATH_NOT_FOUND;
      return INVALID_HANDLE_VALUE;
    }
    std::wstring path = folder;
    for (const char* c = name; *c != '\0'; ++c) path.push_back(static_cast<wchar_t>(*c));
    const HANDLE file =
        ::CreateFileW(path.c_str(), access, shareMode, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) lastError = SystemError();
    return file;
  }
};

SimulatedDeviceServices::SimulatedDeviceServices(const std::string& folder)
    : impl_(std::make_unique<Impl>(lastError_)) {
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
    lastError_ = kErrorInvalidParameter;
    return nullptr;
  }
  const HANDLE file =
      impl_->Open(kSimSharedArgsFile, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  HandleCloser fileCloser(file);  // the section keeps the file
  std::uint64_t length = 0;
  if (!FileLength(file, length) || length != size) {
    lastError_ = kErrorInvalidParameter;
    return nullptr;
  }
  const HANDLE section = ::CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
  if (section == nullptr) {
    lastError_ = SystemError();
    return nullptr;
  }
  void* view = ::MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size);
  if (view == nullptr) {
    lastError_ = SystemError();
    ::CloseHandle(section);
    return nullptr;
  }
  impl_->mappings.push_back({section, view});
  return view;
}

DeviceHandle SimulatedDeviceServices::CreateDeviceFile(std::u16string_view name, std::uint32_t /*access*/,
                                                       std::uint32_t /*shareMode*/, std::uint32_t /*creation*/) {
  if (!simulated::IsMis1DeviceName(name)) {
    lastError_ = ERROR_FILE_NOT_FOUND;
    return kInvalidDeviceHandle;
  }
  const HANDLE file = impl_->Open(kSimMis1File, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return kInvalidDeviceHandle;
  const DeviceHandle handle = impl_->nextHandle++;
  impl_->handles.emplace(handle, file);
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
  std::uint64_t length = 0;
  if (!FileLength(it->second, length) || length != outSize || out == nullptr) {
    lastError_ = kErrorInvalidParameter;
    return false;
  }
  // Read the whole answer first, so a failed request leaves the caller's buffer alone.
  std::vector<unsigned char> answer(outSize);
  if (::SetFilePointer(it->second, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    lastError_ = SystemError();
    return false;
  }
  DWORD done = 0;
  if (!::ReadFile(it->second, answer.data(), outSize, &done, nullptr)) {
    lastError_ = SystemError();
    return false;
  }
  if (done != outSize) {
    lastError_ = kErrorGenFailure;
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

bool SimulatedDeviceServices::AppendPowerLog(const std::string& line) {
  const HANDLE log = impl_->Open(kSimPowerLogFile, FILE_APPEND_DATA, FILE_SHARE_READ, OPEN_ALWAYS);
  if (log == INVALID_HANDLE_VALUE) return false;
  HandleCloser closer(log);
  const std::string text = line + "\n";
  DWORD written = 0;
  if (!::WriteFile(log, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
    lastError_ = SystemError();
    return false;
  }
  if (written != text.size()) {
    lastError_ = kErrorGenFailure;
    return false;
  }
  return true;
}

}  // namespace platform
