// WriterHold on Win32: the test program starts itself again as a helper that
// opens the file for writing (letting others only read) and waits. Share modes
// hold between processes of one Wine prefix as between Windows processes.
//
// The helper is told its job through the environment, read before main() runs,
// so any test program that links this file can serve as its own helper.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/files/long_path_win32.h"
#include "testing/test_support.h"

namespace testing_support {

namespace {

constexpr wchar_t kPathVariable[] = L"TZ480_WRITER_HOLD_PATH";
constexpr wchar_t kEventsVariable[] = L"TZ480_WRITER_HOLD_EVENTS";
constexpr DWORD kHelperWaitMs = 30000;

std::wstring EnvironmentValue(const wchar_t* name) {
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::wstring();
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

// The helper's side: open, tell the parent, wait for release or the parent's end.
[[noreturn]] void RunHelper(const std::wstring& path, const std::wstring& events) {
  // events: "<parent id> <ready event name> <release event name>"
  const std::size_t first = events.find(L' ');
  const std::size_t second = events.find(L' ', first + 1);
  if (first == std::wstring::npos || second == std::wstring::npos) ::ExitProcess(2);
  const DWORD parentId = static_cast<DWORD>(std::stoul(events.substr(0, first)));
  const std::wstring readyName = events.substr(first + 1, second - first - 1);
  const std::wstring releaseName = events.substr(second + 1);

  HANDLE parent = ::OpenProcess(SYNCHRONIZE, FALSE, parentId);
  HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, readyName.c_str());
  HANDLE release = ::OpenEventW(SYNCHRONIZE, FALSE, releaseName.c_str());
  if (parent == nullptr || ready == nullptr || release == nullptr) ::ExitProcess(3);
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) ::ExitProcess(4);
  ::SetEvent(ready);
  const HANDLE waits[] = {release, parent};
  ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  ::CloseHandle(file);
  ::ExitProcess(0);
}

// Runs before main(): a process started as a helper does its job and ends.
[[maybe_unused]] const bool kHelperChecked = [] {
  const std::wstring path = EnvironmentValue(kPathVariable);
  if (!path.empty()) RunHelper(path, EnvironmentValue(kEventsVariable));
  return true;
}();

std::wstring ThisProgram() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) throw std::runtime_error("GetModuleFileNameW failed");
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(name.size() * 2);
  }
}

}  // namespace

struct WriterHold::Impl {
  HANDLE process = nullptr;  // the helper
  HANDLE release = nullptr;  // set to let the helper close the file and end

  ~Impl() {
    if (release != nullptr) ::SetEvent(release);
    if (process != nullptr) {
      ::WaitForSingleObject(process, kHelperWaitMs);
      ::CloseHandle(process);
    }
    if (release != nullptr) ::CloseHandle(release);
  }
};

WriterHold::WriterHold(const std::string& path) : impl_(std::make_unique<Impl>()) {
  static unsigned counter = 0;
  const std::wstring tag = std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
  const std::wstring readyName = L"tz480-writer-hold-ready-" + tag;
  const std::wstring releaseName = L"tz480-writer-hold-release-" + tag;
  impl_->release = ::CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str());
  HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
  if (ready == nullptr || impl_->release == nullptr) throw std::runtime_error("CreateEventW failed");

  const std::wstring widePath = platform::win32::ExtendedLengthPath(path);
  const std::wstring events = std::to_wstring(::GetCurrentProcessId()) + L" " + readyName + L" " + releaseName;
  const std::wstring program = ThisProgram();
  std::wstring commandLine = L"\"" + program + L"\"";

  // The helper inherits the job description; this process forgets it again.
  ::SetEnvironmentVariableW(kPathVariable, widePath.c_str());
  ::SetEnvironmentVariableW(kEventsVariable, events.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  const BOOL created = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &started);
  ::SetEnvironmentVariableW(kPathVariable, nullptr);
  ::SetEnvironmentVariableW(kEventsVariable, nullptr);
  if (!created) {
    ::CloseHandle(ready);
    throw std::runtime_error("cannot start the helper process");
  }
  ::CloseHandle(started.hThread);
  impl_->process = started.hProcess;

  // Ready, or the helper ended because it could not open the file.
  const HANDLE waits[] = {ready, impl_->process};
  const DWORD woke = ::WaitForMultipleObjects(2, waits, FALSE, kHelperWaitMs);
  ::CloseHandle(ready);
  if (woke != WAIT_OBJECT_0) {
    ::TerminateProcess(impl_->process, 1);
    ::CloseHandle(impl_->process);
    impl_->process = nullptr;
    throw std::runtime_error("the helper process cannot open " + path + " for writing");
  }
}

WriterHold::~WriterHold() = default;

}  // namespace testing_support
