// Reaching the windows of another process: the program under test of a UI test.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace wine_ui {

// Polls until done() holds or timeoutMs pass; returns whether it held.
template <class F>
bool WaitUntil(F done, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(10);
  }
}

// UTF-16 text as UTF-8.
std::string Utf8(std::wstring_view text);

// Text of a window of any process (WM_GETTEXT), as UTF-8.
std::string WindowText(HWND window);
// Class name of a window.
std::string ClassName(HWND window);
// The visible top-level dialog-class (#32770) windows of a process.
std::vector<HWND> DialogWindowsOf(DWORD processId);

}  // namespace wine_ui
