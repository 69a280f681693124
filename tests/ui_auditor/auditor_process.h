// UI automation of Image_Auditor under Wine: starts the program in a folder
// and reaches its dialogs and message boxes through their windows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/wine_ui/window_access.h"

namespace ui {

using wine_ui::ClassName;
using wine_ui::DialogWindowsOf;
using wine_ui::WindowText;

// What a message box or dialog shows: caption, owner, static texts, buttons, icon.
struct BoxContents {
  HWND window = nullptr;
  HWND owner = nullptr;
  std::string caption;
  std::vector<std::string> texts;    // texts of the visible static controls
  std::vector<std::string> buttons;  // texts of the visible buttons
  bool hasIcon = false;              // a visible static picture with an icon
};

// Contents of a message box or dialog.
BoxContents ReadBox(HWND box);

// One run of the program under test.
class AuditorProcess {
 public:
  // Starts exe with dir as its working folder and waits for its main dialog
  // (captioned "Image_Auditor"); a failure to do so is reported by Dialog() == nullptr.
  AuditorProcess(const std::string& exe, const std::string& dir);
  // Ends the program if it still runs.
  ~AuditorProcess();
  AuditorProcess(const AuditorProcess&) = delete;
  AuditorProcess& operator=(const AuditorProcess&) = delete;

  HWND Dialog() const noexcept { return dialog_; }
  DWORD ProcessId() const noexcept { return info_.dwProcessId; }

  // The main dialog's control with this id.
  HWND Item(int id) const;
  // Text of the main dialog's control id.
  std::string ItemText(int id) const;
  bool ItemEnabled(int id) const;
  bool ItemChecked(int id) const;
  // The control that has the keyboard focus in the program, once one has it; nullptr after timeoutMs.
  HWND Focus(DWORD timeoutMs = 5000) const;

  // Clicks the main dialog's button id (a posted BM_CLICK, so a modal box it opens does not block us).
  void Click(int id) const;
  // Posts a key press (WM_KEYDOWN, WM_KEYUP) to window, as the dialog manager sees typed keys.
  static void PressKey(HWND window, WPARAM key);

  // Waits for a dialog-class window of the program owned by owner; nullptr after timeoutMs.
  HWND WaitForOwnedBox(HWND owner, DWORD timeoutMs = 5000) const;
  // Waits until window is gone; false after timeoutMs.
  static bool WaitForGone(HWND window, DWORD timeoutMs = 5000);
  // Dismisses a message box or dialog with its button captioned text and waits until it is gone.
  static bool Dismiss(HWND box, const std::string& buttonText = "OK");
  // Waits until the program ends; false after timeoutMs. exitCode receives its exit code.
  bool WaitForExit(DWORD timeoutMs, DWORD& exitCode) const;

 private:
  PROCESS_INFORMATION info_{};
  HWND dialog_ = nullptr;
};

}  // namespace ui
