/*
 * Runs a program under the Win32 debugger API and collects the strings it sends to the debugger.
 * The constructor starts a thread that launches the program with DEBUG_ONLY_THIS_PROCESS and then
 * handles its debug events, and it blocks on started_ until the launch has either succeeded or
 * failed. Each output string is converted to UTF-8 and appended to strings_ under lock_, which
 * DebugStrings also takes to copy them. The loop sets exited_ when it ends, after the program
 * exits or the launch fails. WaitForExit waits on exited_, and the destructor kills a program that
 * is still running before joining the thread.
 */
#include "tests/ui_firmloader/debugged_process.h"

#include "tests/wine_ui/window_access.h"

namespace ui_firmloader {

DebuggedProcess::DebuggedProcess(const std::wstring& exe, const std::wstring& commandLine, const std::wstring& folder)
    : exe_(exe), commandLine_(commandLine), folder_(folder) {
  // Both events are manual-reset, so once set they stay signalled for every later wait.
  InitializeCriticalSection(&lock_);
  started_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  exited_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Debug events go to the thread that started the program, so the loop starts it.
  thread_ = CreateThread(nullptr, 0, LoopThread, this, 0, nullptr);
  if (thread_ == nullptr) {
    startError_ = GetLastError();
    // With no thread, nothing would ever set started_, so the wait is skipped; the destructor also
    // skips the join because thread_ is null.
    return;
  }
  WaitForSingleObject(started_, INFINITE);
}

DebuggedProcess::~DebuggedProcess() {
  if (thread_ != nullptr) {
    // Killing the program makes the loop see its exit and return, so the join below ends. After a
    // failed launch, exited_ is already set and nothing is killed.
    if (process_ != nullptr && WaitForSingleObject(exited_, 0) != WAIT_OBJECT_0) TerminateProcess(process_, 255);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  CloseHandle(started_);
  CloseHandle(exited_);
  DeleteCriticalSection(&lock_);
}

DWORD WINAPI DebuggedProcess::LoopThread(void* self) {
  static_cast<DebuggedProcess*>(self)->Loop();
  return 0;
}

void DebuggedProcess::Loop() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::wstring commandLine = commandLine_;  // CreateProcessW may write into it
  if (!CreateProcessW(exe_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                      folder_.c_str(), &startup, &info)) {
    startError_ = GetLastError();
    SetEvent(started_);
    SetEvent(exited_);
    return;
  }
  // Only the process handle is kept; the thread handle is not needed.
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  processId_ = info.dwProcessId;
  SetEvent(started_);

  for (;;) {
    DEBUG_EVENT event{};
    if (!WaitForDebugEvent(&event, INFINITE)) break;
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        // The debugger receives these image file handles and must close them itself.
        if (event.u.CreateProcessInfo.hFile != nullptr) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile != nullptr) CloseHandle(event.u.LoadDll.hFile);
        break;
      case OUTPUT_DEBUG_STRING_EVENT:
        Record(event, info.hProcess);
        break;
      case EXCEPTION_DEBUG_EVENT:
        // The loader's breakpoint is ours to pass; every real exception goes back to the program.
        if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
          status = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
      default:
        break;
    }
    // Only the exit of the launched process ends the loop. The event is continued before breaking
    // so the program can finish exiting.
    if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT && event.dwProcessId == processId_) {
      exitCode_ = event.u.ExitProcess.dwExitCode;
      ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
      break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
  SetEvent(exited_);
}

void DebuggedProcess::Record(const DEBUG_EVENT& event, HANDLE process) {
  const OUTPUT_DEBUG_STRING_INFO& text = event.u.DebugString;
  const std::size_t unit = text.fUnicode ? sizeof(wchar_t) : 1;
  // nDebugStringLength counts characters including the terminator, so the byte size is that count
  // times the unit size. For example, 6 wide characters give 12 bytes.
  std::vector<char> bytes(static_cast<std::size_t>(text.nDebugStringLength) * unit);
  SIZE_T got = 0;
  // A zero length or a failed read drops the string without recording anything.
  if (bytes.empty() || !ReadProcessMemory(process, text.lpDebugStringData, bytes.data(), bytes.size(), &got)) return;
  bytes.resize(got);
  std::string line;
  if (text.fUnicode) {
    std::wstring wide(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    while (!wide.empty() && wide.back() == L'\0') wide.pop_back();
    line = wine_ui::Utf8(wide);
  } else {
    // An 8-bit string is in the program's ANSI code page.
    std::string ansi(bytes.begin(), bytes.end());
    while (!ansi.empty() && ansi.back() == '\0') ansi.pop_back();
    // The first call only sizes the wide buffer. A size of 0 leaves the line empty.
    const int size = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), size);
    line = wine_ui::Utf8(wide);
  }
  EnterCriticalSection(&lock_);
  strings_.push_back(std::move(line));
  LeaveCriticalSection(&lock_);
}

// A timeout returns false and leaves exitCode unchanged. exited_ is also set after a failed
// launch, so that case is told apart by Started().
bool DebuggedProcess::WaitForExit(DWORD timeoutMs, DWORD& exitCode) const {
  if (WaitForSingleObject(exited_, timeoutMs) != WAIT_OBJECT_0) return false;
  exitCode = exitCode_;
  return Started();
}

// Returns a copy, so callers can read it while the loop keeps appending.
std::vector<std::string> DebuggedProcess::DebugStrings() const {
  EnterCriticalSection(&lock_);
  std::vector<std::string> copy = strings_;
  LeaveCriticalSection(&lock_);
  return copy;
}

}  // namespace ui_firmloader
