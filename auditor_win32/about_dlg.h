// Image_Auditor's About box (template 100).
#pragma once

#include "dlgfw/dialog.h"

namespace auditor {

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  ~CAboutDlg() override;

 protected:
  // No entries of its own: OK, Esc and the close box end it through the default handling.
  const MessageMap& GetMessageMap() const override;
};

}  // namespace auditor
