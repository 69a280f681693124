// Image_Auditor's main dialog (template 102): the window side of
// MainDialogModel, plus the system menu, the icons and the About box.
#pragma once

#include <windows.h>

#include <string>

#include "dlgfw/dialog.h"
#include "verify_ui/dialog_controls.h"
#include "verify_ui/main_dialog_model.h"

namespace auditor {

class CImgSealDlg : public CDialog, private DialogControls {
 public:
  // The dialog without a parent window; loads icon 128 of the executable.
  CImgSealDlg();
  ~CImgSealDlg() override;

 protected:
  const MessageMap& GetMessageMap() const override;
  // Adds the About item to the system menu, sets both icons, scans the working
  // directory and sets the controls' states; the focus goes to "Show result".
  BOOL OnInitDialog() override;

 private:
  // WM_SYSCOMMAND: the About box for the item added at start-up, else default processing.
  LRESULT OnSysCommand(WPARAM command, LPARAM lParam);
  // WM_PAINT: the icon, centred, while minimised; else default painting.
  LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
  // WM_QUERYDRAGICON: the dialog's icon.
  LRESULT OnQueryDragIcon(WPARAM wParam, LPARAM lParam);
  // Every control-colour request: the default brush, red text for "Show result".
  HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColorMessage);
  void OnRadioSeparate();
  void OnRadioMerged();
  // "Show result": clears the fields, runs the verification and shows its result's text.
  void OnShowResult();

  // DialogControls, over this dialog's controls.
  void SetControlText(int id, const std::string& text) override;
  void SetChecked(int id) override;
  void DisableControl(int id) override;

  HICON icon_;
  MainDialogModel model_;
};

}  // namespace auditor
