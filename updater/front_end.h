// What FirmLoader's start-up needs from the program's front end: message boxes
// without owner window, and the modal run of dialog 101.
#pragma once

#include <string_view>

#include "updater/confirm_dialog.h"

namespace firmloader {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Shows a message box without owner window and without icon; returns the id of the button pressed.
  virtual int ShowMessageBox(std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) = 0;
  // Creates dialog 101, lets dialog.Procedure handle its messages (WM_INITDIALOG first) until the
  // dialog ends, and returns its result; a dialog that cannot be shown gives a result other than 1.
  virtual int RunConfirmDialog(ConfirmDialog& dialog) = 0;
};

}  // namespace firmloader
