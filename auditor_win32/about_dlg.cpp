// Image_Auditor's About box.
#include "auditor_win32/about_dlg.h"

#include "verify/control_ids.h"

namespace auditor {

CAboutDlg::CAboutDlg() : CDialog(ids::IDD_ABOUTBOX) {}

CAboutDlg::~CAboutDlg() = default;

const MessageMap& CAboutDlg::GetMessageMap() const {
  // Built on first call; since the entry list is empty, every message falls through to CDialog's
  // map.
  static const MessageMap map{&CDialog::GetMessageMap(), {}};
  return map;
}

}  // namespace auditor
