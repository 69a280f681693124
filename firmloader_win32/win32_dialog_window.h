// The confirmation dialog's window operations on a real Win32 dialog.
#pragma once

#include <windows.h>

#include "updater/confirm_dialog.h"

namespace firmloader {

// Position and size (dialog units) of the stand-in for the caption bar's OK button,
// which a desktop window does not have: right of the "New image information" label,
// between the rule under the heading and the edit box.
inline constexpr RECT kCaptionOkStandInRect = {91, 28, 91 + 32, 28 + 12};

// A DialogWindow over a dialog's HWND: control texts by id, EM_REPLACESEL, the
// extended style, EndDialog and message boxes without owner window.
class Win32DialogWindow : public DialogWindow {
 public:
  explicit Win32DialogWindow(HWND dialog) : dialog_(dialog) {}

  void AppendText(int controlId, std::u16string_view text) override;
  void SetCaption(std::u16string_view text) override;
  void SetItemText(int controlId, std::u16string_view text) override;
  // Replaces the extended style; WS_EX_CAPTIONOKBTN also shows the stand-in OK button.
  void SetExtendedStyle(std::uint32_t exStyle) override;
  void BringToFront() override;
  void EndDialog(int result) override;
  int ShowMessageBox(std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) override;

 private:
  // Creates (once) the visible push button IDOK that stands in for the caption OK button.
  void ShowCaptionOkStandIn();

  HWND dialog_;
};

// A NUL-terminated wide copy of a text for the Win32 calls.
std::wstring WideZ(std::u16string_view text);

// MessageBoxW without owner window, with the buttons alone (no icon); the id of the button pressed.
int OwnerlessMessageBox(std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons);

}  // namespace firmloader
