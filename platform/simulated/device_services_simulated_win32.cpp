// The simulated device's files on desktop Windows, which has no shared-arguments
// region, no "MIS1:" driver and no power manager to reboot a TZ480: the same
// files as on Linux (power.log with "\n" line ends, so that it reads the same),
// opened without following a reparse point and used only when they are
// regular disk files.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/device/debug_output.h"
#include "platform/simulated/device_services_simulated.h"
#include "platform/simulated/device_services_simulated_text.h"

namespace platform {
namespace {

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

std::string ErrorText(std::uint32_t error) { return "system error " + std::to_string(error); }

}  // namespace

struct SimulatedDeviceServices::Impl {
  std::wstring folder;  // the device folder, ending in '\'
  bool folderValid = false;
  HANDLE region = INVALID_HANDLE_VALUE;   // shared_args.bin, open for reading and writing from the mapping on
  BY_HANDLE_FILE_INFORMATION regionId{};  // the file mapped: its volume and file index

  std::wstring PathOf(const char* name) const {
    std::wstring path = folder;
    for (const char* c = name; *c != '\0'; ++c) path.push_back(static_cast<wchar_t>(*c));
    return path;
  }

  // CreateFileW on name in the device folder, not through a reparse point, kept only when it
  // is a regular disk file; INVALID_HANDLE_VALUE, with error and why, otherwise. A folder
  // that could not be named opens nothing (error 3).
  HANDLE OpenRegular(const char* name, DWORD access, DWORD creation, std::uint32_t& error, std::string& why) const {
    if (!folderValid) {
      error = ERROR_PATH_NOT_FOUND;
      why = ErrorText(error);
      return INVALID_HANDLE_VALUE;
    }
    const std::wstring path = PathOf(name);
    const HANDLE file = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, creation,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      error = SystemError();
      why = ErrorText(error);
      return INVALID_HANDLE_VALUE;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      ::CloseHandle(file);
      error = ERROR_INVALID_PARAMETER;
      why = "not a regular file";
      return INVALID_HANDLE_VALUE;
    }
    return file;
  }
};

SimulatedDeviceServices::SimulatedDeviceServices(const std::string& folder, bool dryRun)
    : dryRun_(dryRun), impl_(std::make_unique<Impl>()) {
  // The folder comes as UTF-8; the file calls take wide paths.
  std::u16string wide;
  impl_->folderValid = !folder.empty() && FromUtf8(folder, wide);
  impl_->folder.assign(wide.begin(), wide.end());
  if (!impl_->folder.empty() && impl_->folder.back() != L'\\' && impl_->folder.back() != L'/') {
    impl_->folder.push_back(L'\\');
  }
}

SimulatedDeviceServices::SimulatedDeviceServices(NoHostFolder, bool dryRun) : dryRun_(dryRun) {}

SimulatedDeviceServices::~SimulatedDeviceServices() {
  if (impl_ && impl_->region != INVALID_HANDLE_VALUE) ::CloseHandle(impl_->region);
}

bool SimulatedDeviceServices::ReadDeviceFile(const char* name, std::size_t limit, std::vector<std::uint8_t>& bytes,
                                             std::uint64_t& found, std::string& why) {
  const HANDLE file = impl_->OpenRegular(name, GENERIC_READ, OPEN_EXISTING, lastError_, why);
  if (file == INVALID_HANDLE_VALUE) return false;
  HandleCloser closer(file);
  LARGE_INTEGER length{};
  if (!::GetFileSizeEx(file, &length)) {
    lastError_ = SystemError();
    why = ErrorText(lastError_);
    return false;
  }
  found = static_cast<std::uint64_t>(length.QuadPart);
  bytes.clear();
  if (found > limit) return true;
  bytes.resize(static_cast<std::size_t>(found));
  DWORD done = 0;
  if (!bytes.empty() && !::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr)) {
    lastError_ = SystemError();
    why = ErrorText(lastError_);
    return false;
  }
  if (done != bytes.size()) {
    lastError_ = simulated::kErrorGenFailure;
    why = "shorter than its length";
    return false;
  }
  return true;
}

SimulatedDeviceServices::KeyFolder SimulatedDeviceServices::ListKeyFolder(std::vector<std::string>& names,
                                                                          std::string& why) {
  if (!impl_->folderValid) return KeyFolder::missing;
  const std::wstring path = impl_->PathOf(kSimTrustedKeysFolder);
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const std::uint32_t error = SystemError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return KeyFolder::missing;
    why = ErrorText(error);
    return KeyFolder::unreadable;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    why = "a link, not the device's own folder";
    return KeyFolder::notFolder;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    why = "not a folder";
    return KeyFolder::notFolder;
  }
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const std::uint32_t error = SystemError();
    if (error == ERROR_FILE_NOT_FOUND) return KeyFolder::listed;  // an empty folder
    why = ErrorText(error);
    return KeyFolder::unreadable;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    names.push_back(ToUtf8(std::u16string(name.begin(), name.end())));
  } while (::FindNextFileW(search, &found));
  const std::uint32_t error = SystemError();
  ::FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    why = ErrorText(error);
    return KeyFolder::unreadable;
  }
  return KeyFolder::listed;
}

bool SimulatedDeviceServices::AppendPowerLogLine(const std::string& line, std::string& why) {
  const HANDLE log = impl_->OpenRegular(kSimPowerLogFile, FILE_APPEND_DATA, OPEN_ALWAYS, lastError_, why);
  if (log == INVALID_HANDLE_VALUE) return false;
  HandleCloser closer(log);
  const std::string text = line + "\n";
  DWORD written = 0;
  if (!::WriteFile(log, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
    lastError_ = SystemError();
    why = ErrorText(lastError_);
    return false;
  }
  if (written != text.size()) {
    lastError_ = simulated::kErrorGenFailure;
    why = "written only in part";
    return false;
  }
  return true;
}

bool SimulatedDeviceServices::ReadDeviceFileTail(const char* name, std::size_t limit, std::vector<std::uint8_t>& bytes,
                                                 std::string& why) {
  const HANDLE file = impl_->OpenRegular(name, GENERIC_READ, OPEN_EXISTING, lastError_, why);
  if (file == INVALID_HANDLE_VALUE) return false;
  HandleCloser closer(file);
  LARGE_INTEGER length{};
  if (!::GetFileSizeEx(file, &length)) {
    lastError_ = SystemError();
    why = ErrorText(lastError_);
    return false;
  }
  const auto size = static_cast<std::uint64_t>(length.QuadPart);
  const std::size_t count = size < limit ? static_cast<std::size_t>(size) : limit;
  bytes.assign(count, 0);
  OVERLAPPED at{};
  const std::uint64_t start = size - count;
  at.Offset = static_cast<DWORD>(start);
  at.OffsetHigh = static_cast<DWORD>(start >> 32);
  DWORD done = 0;
  if (count != 0 && !::ReadFile(file, bytes.data(), static_cast<DWORD>(count), &done, &at)) done = 0;
  bytes.resize(done);  // a file that shrank meanwhile: what was read is its end
  return true;
}

bool SimulatedDeviceServices::OpenRegionFile(std::uint64_t& found, std::string& why) {
  const HANDLE file =
      impl_->OpenRegular(kSimSharedArgsFile, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, lastError_, why);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    // A read-only file is read-only memory, also where the system would open it for writing.
    lastError_ = ERROR_ACCESS_DENIED;
    why = "read-only";
    ::CloseHandle(file);
    return false;
  }
  found = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  impl_->region = file;
  impl_->regionId = info;
  return true;
}

bool SimulatedDeviceServices::RegionFileIntact(std::size_t size, bool forWriting, std::string& why) {
  BY_HANDLE_FILE_INFORMATION open{};
  if (!::GetFileInformationByHandle(impl_->region, &open)) {
    why = ErrorText(SystemError());
    return false;
  }
  // The name must still lead to the file opened: open it for its identity alone.
  const HANDLE named = ::CreateFileW(impl_->PathOf(kSimSharedArgsFile).c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (named == INVALID_HANDLE_VALUE) {
    why = "it was removed during the run";
    return false;
  }
  BY_HANDLE_FILE_INFORMATION namedInfo{};
  const bool known = ::GetFileInformationByHandle(named, &namedInfo) != 0;
  ::CloseHandle(named);
  if (!known || namedInfo.dwVolumeSerialNumber != impl_->regionId.dwVolumeSerialNumber ||
      namedInfo.nFileIndexHigh != impl_->regionId.nFileIndexHigh ||
      namedInfo.nFileIndexLow != impl_->regionId.nFileIndexLow) {
    why = "it was replaced during the run";
    return false;
  }
  if (open.nNumberOfLinks == 0) {
    why = "it was removed during the run";
    return false;
  }
  const std::uint64_t length = (static_cast<std::uint64_t>(open.nFileSizeHigh) << 32) | open.nFileSizeLow;
  if (length != size) {
    why = "its size changed during the run (" + std::to_string(length) + " bytes)";
    return false;
  }
  if (forWriting && (open.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    why = "it was made read-only during the run";
    return false;
  }
  return true;
}

namespace {

// One positioned read or write (transfer(at, done) on a synchronous handle) that must move
// count bytes; false, with why, when it fails or moves fewer (then shortText says why).
template <typename Transfer>
bool TransferAll(const Transfer& transfer, std::size_t offset, std::size_t count, const char* shortText,
                 std::string& why) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD done = 0;
  if (!transfer(at, done)) {
    why = ErrorText(SystemError());
    return false;
  }
  if (done != count) {
    why = shortText;
    return false;
  }
  return true;
}

}  // namespace

bool SimulatedDeviceServices::ReadRegionFile(std::size_t offset, std::span<std::uint8_t> out, std::string& why) {
  const HANDLE file = impl_->region;
  return TransferAll(
      [&](OVERLAPPED& at, DWORD& done) {
        return ::ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &done, &at) != 0;
      },
      offset, out.size(), "it ended early", why);
}

bool SimulatedDeviceServices::WriteRegionFile(std::size_t offset, std::span<const std::uint8_t> bytes,
                                              std::string& why) {
  const HANDLE file = impl_->region;
  return TransferAll(
      [&](OVERLAPPED& at, DWORD& done) {
        return ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, &at) != 0;
      },
      offset, bytes.size(), "written only in part", why);
}

}  // namespace platform
