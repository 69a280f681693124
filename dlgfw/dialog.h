// Modal dialogs of our dialog framework: a dialog template of the executable,
// run by the dialog manager, with messages routed through a message map.
#pragma once

#include <windows.h>

#include <string>

#include "dlgfw/message_map.h"

class CDialog {
 public:
  // A dialog from the executable's template templateId, owned by parent;
  // nullptr: by the application's main window, when that is another open dialog.
  explicit CDialog(int templateId, CDialog* parent = nullptr);
  virtual ~CDialog();
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Creates the dialog and runs it modally until it ends; returns the value it
  // ended with, or -1 when the template cannot be created.
  INT_PTR DoModal();
  // The dialog's window while it runs, else nullptr.
  HWND GetSafeHwnd() const noexcept { return hwnd_; }

 protected:
  // The class's message map; a derived class returns its own, chained to its base's.
  virtual const MessageMap& GetMessageMap() const;
  // Called once the controls exist and before the dialog shows; TRUE lets the
  // dialog manager give the focus to the first control with a tab stop.
  virtual BOOL OnInitDialog();
  // The OK command (Enter outside a push button): ends the dialog with IDOK.
  virtual void OnOK();
  // The Cancel command (Esc, the close box): ends the dialog with IDCANCEL.
  virtual void OnCancel();

  // Ends the modal run; DoModal returns result.
  void EndDialog(int result);
  // Leaves the message being handled to the dialog manager's default processing; returns 0.
  LRESULT Default();
  // The dialog manager's default answer to a control-colour request: it sets the
  // colours on dc and returns the background brush.
  HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColorMessage);
  // The control with this id, or nullptr.
  HWND GetDlgItem(int id) const;
  // Sets the text of the control with this id (WM_SETTEXT).
  void SetItemText(int id, const std::string& text);

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(const MessageMapEntry& entry, UINT msg, WPARAM wParam, LPARAM lParam);

  int templateId_;
  CDialog* parent_;
  HWND hwnd_ = nullptr;
  bool defaultRequested_ = false;  // set by Default() during the handler that runs now
};

// The framework's report of an exception that escaped a handler: a message box
// owned by owner, captioned with the application's title, with a stop icon,
// the error text and an OK button.
void ReportHandlerException(HWND owner, const std::string& errorText);
