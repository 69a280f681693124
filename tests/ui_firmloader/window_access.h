// Reaching FirmLoader's dialog and message boxes through their windows, from
// another process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/wine_ui/window_access.h"

namespace ui_firmloader {

using wine_ui::ClassName;
using wine_ui::DialogWindowsOf;
using wine_ui::WaitUntil;
using wine_ui::WindowText;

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
