// FirmLoader's Win32 front end: message boxes and the modal run of dialog 101
// from the program's resources.
#pragma once

#include <windows.h>

#include "updater/front_end.h"

namespace firmloader {

class Win32FrontEnd : public FrontEnd {
 public:
  // instance: the module holding dialog 101 and icon 102.
  explicit Win32FrontEnd(HINSTANCE instance) : instance_(instance) {}

  // MessageBoxW without owner window, with the buttons alone (no icon).
  int ShowMessageBox(std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) override;
  // FindResourceW, LoadResource, LockResource and DialogBoxIndirectParamW (no owner,
  // parameter 0) on a copy of the template whose information boxes take ES_AUTOVSCROLL, so
  // that a desktop edit box accepts all three lines; every message goes to dialog.Procedure,
  // and the procedure returns FALSE. -1 when the template cannot be found.
  int RunConfirmDialog(ConfirmDialog& dialog) override;

 private:
  HINSTANCE instance_;
};

}  // namespace firmloader
