// Reaching FirmLoader's dialog and message boxes through their windows, from
// another process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ui_firmloader {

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

// Text of a window of any process (WM_GETTEXT), as UTF-8.
std::string WindowText(HWND window);
// Class name of a window.
std::string ClassName(HWND window);

// What a message box shows.
struct MessageBoxContents {
  HWND window = nullptr;
  HWND owner = nullptr;
  std::string caption;
  std::string text;                  // the visible static texts, joined by "\n"
  std::vector<std::string> buttons;  // texts of the visible buttons, '&' removed
  bool hasIcon = false;              // a visible static with an icon
};
MessageBoxContents ReadMessageBox(HWND box);

// The visible top-level dialog-class (#32770) windows of a process.
std::vector<HWND> DialogWindowsOf(DWORD processId);
// FirmLoader's dialog 101 of the process (the dialog window with a control 1002), or null.
HWND FindConfirmDialog(DWORD processId);
// A message box of the process (a dialog window without control 1002), or null.
HWND FindMessageBox(DWORD processId);

// Waits for FindConfirmDialog / FindMessageBox to find a window; null after timeoutMs.
HWND WaitForConfirmDialog(DWORD processId, DWORD timeoutMs = 30000);
HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs = 30000);
// Waits until window is gone; false after timeoutMs.
bool WaitForGone(HWND window, DWORD timeoutMs = 10000);

// Clicks button id of window with a posted BM_CLICK, so that a modal box it opens does not block us;
// false when there is no such visible button.
bool ClickButton(HWND window, int id);

}  // namespace ui_firmloader
