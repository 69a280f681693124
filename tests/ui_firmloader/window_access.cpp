/*
 * Finds FirmLoader's windows in another process and reads them. FindConfirmDialog and
 * FindMessageBox split the process's visible dialog-class windows by whether they hold control
 * 1002, and the Wait variants poll them through WaitUntil. ClickButton posts its click, so the
 * test keeps running while the target shows a modal box.
 */
#include "tests/ui_firmloader/window_access.h"

namespace ui_firmloader {
namespace {

// Bounds each message sent across processes, so a hung target costs at most 5 seconds.
constexpr UINT kSendTimeoutMs = 5000;
constexpr int kStatusTextId = 1002;

}  // namespace

MessageBoxContents ReadMessageBox(HWND box) {
  MessageBoxContents contents;
  contents.window = box;
  contents.owner = GetWindow(box, GW_OWNER);
  contents.caption = WindowText(box);
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    // Children are taken in z-order; hidden ones are left out, and so are children of any other
    // class.
    if (!IsWindowVisible(child)) continue;
    const std::string cls = ClassName(child);
    if (_stricmp(cls.c_str(), "Button") == 0) {
      std::string label;
      // Every '&' is dropped, so "&Yes" reads "Yes".
      for (char c : WindowText(child)) {
        if (c != '&') label.push_back(c);
      }
      contents.buttons.push_back(label);
    } else if (_stricmp(cls.c_str(), "Static") == 0) {
      if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        DWORD_PTR icon = 0;
        // When the send times out, icon stays 0 and counts as no icon.
        SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &icon);
        contents.hasIcon = contents.hasIcon || icon != 0;
      } else {
        const std::string text = WindowText(child);
        if (text.empty()) continue;
        if (!contents.text.empty()) contents.text += "\n";
        contents.text += text;
      }
    }
  }
  return contents;
}

HWND FindConfirmDialog(DWORD processId) {
  for (HWND window : DialogWindowsOf(processId)) {
    if (GetDlgItem(window, kStatusTextId) != nullptr) return window;
  }
  return nullptr;
}

HWND FindMessageBox(DWORD processId) {
  for (HWND window : DialogWindowsOf(processId)) {
    // When several such windows are open, the first in EnumWindows' order is returned.
    if (GetDlgItem(window, kStatusTextId) == nullptr) return window;
  }
  return nullptr;
}

HWND WaitForConfirmDialog(DWORD processId, DWORD timeoutMs) {
  HWND found = nullptr;
  // The lambda stores each attempt, so found is null when the wait runs out.
  WaitUntil([&] { return (found = FindConfirmDialog(processId)) != nullptr; }, timeoutMs);
  return found;
}

HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindMessageBox(processId)) != nullptr; }, timeoutMs);
  return found;
}

bool WaitForGone(HWND window, DWORD timeoutMs) {
  // A window that is hidden but not destroyed also counts as gone.
  return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

bool ClickButton(HWND window, int id) {
  const HWND button = GetDlgItem(window, id);
  if (button == nullptr || !IsWindowVisible(button)) return false;
  return PostMessageW(button, BM_CLICK, 0, 0) != FALSE;
}

}  // namespace ui_firmloader
