// A program under test started under a small debugger loop, which is how the
// UI tests read FirmLoader's debug output (OutputDebugStringW).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ui_firmloader {

class DebuggedProcess {
 public:
  // Starts exe with the command line commandLine (the program's name first, as
  // GetCommandLineW shows it) in folder. Started() tells whether it runs.
  DebuggedProcess(const std::wstring& exe, const std::wstring& commandLine, const std::wstring& folder);
  // Ends the program if it still runs and waits for the debugger loop.
  ~DebuggedProcess();
  DebuggedProcess(const DebuggedProcess&) = delete;
  DebuggedProcess& operator=(const DebuggedProcess&) = delete;

  bool Started() const { return processId_ != 0; }
  DWORD ProcessId() const { return processId_; }
  // The Windows error of a failed start.
  DWORD StartError() const { return startError_; }

  // Waits until the program ends; false after timeoutMs. exitCode receives its exit code.
  bool WaitForExit(DWORD timeoutMs, DWORD& exitCode) const;
  // Every debug string the program wrote so far, in order, as UTF-8 (line ends kept).
  std::vector<std::string> DebugStrings() const;

 private:
  static DWORD WINAPI LoopThread(void* self);
  void Loop();
  void Record(const DEBUG_EVENT& event, HANDLE process);

  std::wstring exe_, commandLine_, folder_;
  HANDLE thread_ = nullptr;
  HANDLE started_ = nullptr;  // set once the start succeeded or failed
  HANDLE exited_ = nullptr;   // set when the program has ended
  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
  DWORD startError_ = 0;
  DWORD exitCode_ = 0;
  mutable CRITICAL_SECTION lock_;
  std::vector<std::string> strings_;
};

}  // namespace ui_firmloader
