// UI automation of Image_Auditor under Wine.
#include "tests/ui_auditor/auditor_process.h"

namespace ui {

namespace {

// Each SendMessageTimeoutA to the program waits at most this long, so a hung program cannot block
// the test. On a timeout the result variable keeps the 0 it was set to before the call.
constexpr UINT kSendTimeoutMs = 5000;

}  // namespace

// Walks only the box's direct children, in z-order, and skips hidden ones. Visible Buttons give
// button texts. Statics with the icon style set hasIcon when they return an icon, and other
// Statics give texts. Class names are compared without regard to case, and children of any other
// class are ignored.
BoxContents ReadBox(HWND box) {
  BoxContents contents;
  contents.window = box;
  contents.owner = GetWindow(box, GW_OWNER);
  contents.caption = WindowText(box);
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) {
      continue;
    }
    const std::string cls = ClassName(child);
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if (_stricmp(cls.c_str(), "Button") == 0) {
      contents.buttons.push_back(WindowText(child));
    } else if (_stricmp(cls.c_str(), "Static") == 0) {
      // SS_TYPEMASK cuts out the type field, and the type is then compared as a whole value. The
      // type values are numbers, not flags, so a bit test for SS_ICON would also match other
      // static types.
      if ((style & SS_TYPEMASK) == SS_ICON) {
        DWORD_PTR icon = 0;
        SendMessageTimeoutA(child, STM_GETICON, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &icon);
        // The flag is ORed, so one icon among several statics is enough. A timed-out send leaves
        // icon at 0, which counts as no icon.
        contents.hasIcon = contents.hasIcon || icon != 0;
      } else {
        contents.texts.push_back(WindowText(child));
      }
    }
  }
  return contents;
}

AuditorProcess::AuditorProcess(const std::string& exe, const std::string& dir) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // Quoting keeps a path with spaces as one argument. The buffer is passed through data() because
  // CreateProcessA may write into its command line, which must therefore be writable.
  std::string commandLine = "\"" + exe + "\"";
  // Wine's process start has been seen to fail once on a machine loaded with other builds; a
  // start that fails is tried again a few times before the test counts it as not started.
  bool started = false;
  // At most three starts, with 500 ms between them; the loop stops at the first that succeeds.
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) Sleep(500);
    started = CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(),
                             &startup, &info_) != FALSE;
  }
  if (!started) {
    // With info_ cleared, the destructor sees no process and ProcessId() gives 0. dialog_ stays
    // nullptr, which is how the failed start reaches the caller.
    info_ = {};
    return;
  }
  // Polls for up to 10 s for an unowned window captioned "Image_Auditor". The result box has the
  // same caption but is owned by the dialog, so it can never be taken for it. If no such window
  // appears, dialog_ stays nullptr while the process keeps running, and the destructor ends it.
  wine_ui::WaitUntil(
      [&] {
        for (HWND window : DialogWindowsOf(info_.dwProcessId)) {
          if (WindowText(window) == "Image_Auditor" && GetWindow(window, GW_OWNER) == nullptr) {
            dialog_ = window;
          }
        }
        return dialog_ != nullptr;
      },
      10000);
}

AuditorProcess::~AuditorProcess() {
  if (info_.hProcess == nullptr) {
    return;
  }
  // A zero-length wait that times out means the program is still running. Only then is it
  // terminated with exit code 99, and its end is awaited for up to 5 s before the handles are
  // closed.
  if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, 5000);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

HWND AuditorProcess::Item(int id) const { return GetDlgItem(dialog_, id); }

std::string AuditorProcess::ItemText(int id) const {
  HWND item = Item(id);
  // The placeholder names the missing id. A missing control therefore fails a comparison with ""
  // visibly instead of reading as an empty field.
  return item != nullptr ? WindowText(item) : "<no control " + std::to_string(id) + ">";
}

bool AuditorProcess::ItemEnabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }

bool AuditorProcess::ItemChecked(int id) const {
  DWORD_PTR state = 0;
  // A send that times out, or any state other than BST_CHECKED, such as indeterminate, counts as
  // not checked.
  SendMessageTimeoutA(Item(id), BM_GETCHECK, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &state);
  return state == BST_CHECKED;
}

HWND AuditorProcess::Focus(DWORD timeoutMs) const {
  // The dialog manager sets the first focus once WM_INITDIALOG has returned, which a
  // loaded machine may let come after the dialog is found.
  HWND focus = nullptr;
  wine_ui::WaitUntil(
      [&] {
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        // Asks about the program's main thread, taken from CreateProcessA, which owns the dialog.
        // If the call fails, that counts as no focus yet, and the poll goes on.
        focus = GetGUIThreadInfo(info_.dwThreadId, &gui) ? gui.hwndFocus : nullptr;
        return focus != nullptr;
      },
      timeoutMs);
  return focus;
}

void AuditorProcess::Click(int id) const { PostMessageA(Item(id), BM_CLICK, 0, 0); }

void AuditorProcess::PressKey(HWND window, WPARAM key) {
  // The key messages' lParam: a repeat count of 1; on release also bit 30 (the key was
  // down) and bit 31 (it is being released).
  constexpr DWORD kKeyDown = 1;
  constexpr DWORD kKeyUp = 0xC0000001u;
  PostMessageA(window, WM_KEYDOWN, key, static_cast<LPARAM>(kKeyDown));
  PostMessageA(window, WM_KEYUP, key, static_cast<LPARAM>(kKeyUp));
}

HWND AuditorProcess::WaitForOwnedBox(HWND owner, DWORD timeoutMs) const {
  HWND box = nullptr;
  wine_ui::WaitUntil(
      [&] {
        // The first owned dialog window in DialogWindowsOf's order wins. A program window owned by
        // a different window is never returned.
        for (HWND window : DialogWindowsOf(info_.dwProcessId)) {
          if (GetWindow(window, GW_OWNER) == owner) {
            box = window;
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return box;
}

bool AuditorProcess::WaitForGone(HWND window, DWORD timeoutMs) {
  return wine_ui::WaitUntil([&] { return !IsWindow(window); }, timeoutMs);
}

// Searches only the direct children for a visible Button whose text equals buttonText exactly,
// with case counting. It returns false when there is no such button, or when the box is still
// there after WaitForGone's default 5 s.
bool AuditorProcess::Dismiss(HWND box, const std::string& buttonText) {
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (_stricmp(ClassName(child).c_str(), "Button") == 0 && IsWindowVisible(child) &&
        WindowText(child) == buttonText) {
      PostMessageA(child, BM_CLICK, 0, 0);
      return WaitForGone(box);
    }
  }
  return false;
}

bool AuditorProcess::WaitForExit(DWORD timeoutMs, DWORD& exitCode) const {
  // A timeout or a failed wait returns false and leaves exitCode untouched.
  if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) {
    return false;
  }
  return GetExitCodeProcess(info_.hProcess, &exitCode) != FALSE;
}

}  // namespace ui
