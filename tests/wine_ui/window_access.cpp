/*
 * Reads windows of another process from outside. DialogWindowsOf walks every top-level window and
 * keeps the visible "#32770" windows of one process, and WindowText asks a window for its text
 * with timed messages and converts it to UTF-8.
 */
#include "tests/wine_ui/window_access.h"

namespace wine_ui {
namespace {

constexpr UINT kSendTimeoutMs = 5000;

struct Collect {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM context) {
  auto* collect = reinterpret_cast<Collect*>(context);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // "#32770" is the system dialog class, which both template dialogs and message boxes use.
  if (pid == collect->processId && IsWindowVisible(window) && ClassName(window) == "#32770") {
    collect->found.push_back(window);
  }
  return TRUE;
}

}  // namespace

std::string Utf8(std::wstring_view text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  }
  return out;
}

std::string WindowText(HWND window) {
  DWORD_PTR length = 0;
  // A target that does not answer within the timeout gives the text "<no answer>" instead of
  // blocking the test.
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &length)) {
    return "<no answer>";
  }
  // One more unit for the NUL that WM_GETTEXT writes; copied leaves it out, and the resize drops
  // it.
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

std::vector<HWND> DialogWindowsOf(DWORD processId) {
  Collect collect{processId, {}};
  EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&collect));
  return collect.found;
}

}  // namespace wine_ui
