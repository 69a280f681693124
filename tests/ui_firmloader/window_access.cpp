#include "tests/ui_firmloader/window_access.h"

namespace ui_firmloader {
namespace {

constexpr UINT kSendTimeoutMs = 5000;
constexpr int kStatusTextId = 1002;

struct Collect {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM context) {
  auto* collect = reinterpret_cast<Collect*>(context);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == collect->processId && IsWindowVisible(window) && ClassName(window) == "#32770") {
    collect->found.push_back(window);
  }
  return TRUE;
}

std::string Utf8(const std::wstring& text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  }
  return out;
}

}  // namespace

std::string WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &length)) {
    return "<no answer>";
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_NORMAL,
                      kSendTimeoutMs, &copied);
  text.resize(copied);
  return Utf8(text);
}

std::string ClassName(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

MessageBoxContents ReadMessageBox(HWND box) {
  MessageBoxContents contents;
  contents.window = box;
  contents.owner = GetWindow(box, GW_OWNER);
  contents.caption = WindowText(box);
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    const std::string cls = ClassName(child);
    if (_stricmp(cls.c_str(), "Button") == 0) {
      std::string label;
      for (char c : WindowText(child)) {
        if (c != '&') label.push_back(c);
      }
      contents.buttons.push_back(label);
    } else if (_stricmp(cls.c_str(), "Static") == 0) {
      if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        DWORD_PTR icon = 0;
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

std::vector<HWND> DialogWindowsOf(DWORD processId) {
  Collect collect{processId, {}};
  EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&collect));
  return collect.found;
}

HWND FindConfirmDialog(DWORD processId) {
  for (HWND window : DialogWindowsOf(processId)) {
    if (GetDlgItem(window, kStatusTextId) != nullptr) return window;
  }
  return nullptr;
}

HWND FindMessageBox(DWORD processId) {
  for (HWND window : DialogWindowsOf(processId)) {
    if (GetDlgItem(window, kStatusTextId) == nullptr) return window;
  }
  return nullptr;
}

HWND WaitForConfirmDialog(DWORD processId, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindConfirmDialog(processId)) != nullptr; }, timeoutMs);
  return found;
}

HWND WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindMessageBox(processId)) != nullptr; }, timeoutMs);
  return found;
}

bool WaitForGone(HWND window, DWORD timeoutMs) {
  return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

bool ClickButton(HWND window, int id) {
  const HWND button = GetDlgItem(window, id);
  if (button == nullptr || !IsWindowVisible(button)) return false;
  return PostMessageW(button, BM_CLICK, 0, 0) != FALSE;
}

}  // namespace ui_firmloader
