// Image_Auditor's application object.
#include "auditor_win32/imgseal_app.h"

#include "auditor_win32/imgseal_dlg.h"

namespace auditor {

// The program's one application object; its title is the executable's name.
CImgSealApp theApp;

CImgSealApp::CImgSealApp() = default;

CImgSealApp::~CImgSealApp() = default;

std::span<const AppCommandEntry> CImgSealApp::GetMessageMap() const {
  static const AppCommandEntry entries[] = {{ID_HELP, &CWinApp::OnHelp}};
  return entries;
}

BOOL CImgSealApp::InitInstance() {
  AfxEnableControlContainer();
  CImgSealDlg dlg;
  SetMainWindow(&dlg);
  dlg.DoModal();  // how the dialog ended does not matter
  SetMainWindow(nullptr);
  return FALSE;
}

}  // namespace auditor
