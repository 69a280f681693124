// Modal dialogs of our dialog framework.
#include "dlgfw/dialog.h"

#include <exception>

#include "dlgfw/app.h"

namespace {

// Messages whose dialog-procedure result is the message's own result; for all
// others the result goes through DWLP_MSGRESULT.
bool ReturnsDirectly(UINT msg) {
  return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM ||
         msg == WM_CHARTOITEM || msg == WM_QUERYDRAGICON || msg == WM_INITDIALOG;
}

}  // namespace

CDialog::CDialog(int templateId, CDialog* parent) : templateId_(templateId), parent_(parent) {}

CDialog::~CDialog() = default;

const MessageMap& CDialog::GetMessageMap() const {
  // The default ending: OK and Cancel commands end the dialog.
  static const MessageMapEntry entries[] = {
      OnCommand(BN_CLICKED, IDOK, &CDialog::OnOK),
      OnCommand(BN_CLICKED, IDCANCEL, &CDialog::OnCancel),
  };
  static const MessageMap map{nullptr, entries};
  return map;
}

INT_PTR CDialog::DoModal() {
  HWND owner = parent_ != nullptr ? parent_->GetSafeHwnd() : nullptr;
  if (parent_ == nullptr && AfxGetApp() != nullptr && AfxGetApp()->MainWindow() != this &&
      AfxGetApp()->MainWindow() != nullptr) {
    owner = AfxGetApp()->MainWindow()->GetSafeHwnd();
  }
  const INT_PTR result = DialogBoxParamA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(templateId_), owner,
                                         &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  hwnd_ = nullptr;
  return result;
}

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int result) { ::EndDialog(hwnd_, result); }

LRESULT CDialog::Default() {
  defaultRequested_ = true;
  return 0;
}

HBRUSH CDialog::OnCtlColor(HDC dc, HWND control, UINT ctlColorMessage) {
  // The dialog manager answers colour requests its procedure leaves alone with
  // the window manager's defaults; ask for those directly.
  return reinterpret_cast<HBRUSH>(
      DefWindowProcA(hwnd_, ctlColorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
}

HWND CDialog::GetDlgItem(int id) const { return ::GetDlgItem(hwnd_, id); }

void CDialog::SetItemText(int id, const std::string& text) { SetDlgItemTextA(hwnd_, id, text.c_str()); }

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CDialog* self = nullptr;
  if (msg == WM_INITDIALOG) {
    self = reinterpret_cast<CDialog*>(lParam);
    SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
    self->hwnd_ = hwnd;
  } else {
    self = reinterpret_cast<CDialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
  }
  return self != nullptr ? self->Dispatch(msg, wParam, lParam) : FALSE;
}

INT_PTR CDialog::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    BOOL focus = TRUE;
    try {
      focus = OnInitDialog();
    } catch (const std::exception& e) {
      ReportHandlerException(hwnd_, e.what());
    }
    if (focus) {
      // The first control with a tab stop gets the focus. Focus given through
      // WM_NEXTDLGCTL also makes a push button the default one, so that Enter
      // presses it; Wine's dialog creation leaves that step out. Posted, it
      // runs once the dialog shows.
      if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) {
        PostMessageA(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
      }
    }
    return focus;
  }
  if (const MessageMapEntry* entry = FindEntry(GetMessageMap(), msg, wParam)) {
    return Handle(*entry, msg, wParam, lParam);
  }
  // Commands no dialog entry handles go on to the application object.
  if (msg == WM_COMMAND && HIWORD(wParam) == 0 && AfxGetApp() != nullptr && AfxGetApp()->OnCmdMsg(LOWORD(wParam))) {
    return TRUE;
  }
  return FALSE;
}

INT_PTR CDialog::Handle(const MessageMapEntry& entry, UINT msg, WPARAM wParam, LPARAM lParam) {
  const bool outerRequest = defaultRequested_;  // handlers nest while a modal box runs
  defaultRequested_ = false;
  INT_PTR result = TRUE;
  try {
    switch (entry.kind) {
      case MessageMapEntry::Kind::Command:
        (this->*entry.onCommand)();
        break;
      case MessageMapEntry::Kind::CtlColor:
        result = reinterpret_cast<INT_PTR>(
            (this->*entry.onCtlColor)(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), msg));
        break;
      case MessageMapEntry::Kind::Message: {
        const LRESULT value = (this->*entry.onMessage)(wParam, lParam);
        if (defaultRequested_) {
          result = FALSE;
        } else if (ReturnsDirectly(msg)) {
          result = value;
        } else {
          SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, value);
        }
        break;
      }
    }
  } catch (const std::exception& e) {
    // The file exception's text (what()) names the file and the cause.
    ReportHandlerException(hwnd_, e.what());
    result = TRUE;
  }
  defaultRequested_ = outerRequest;
  return result;
}

void ReportHandlerException(HWND owner, const std::string& errorText) {
  MessageBoxA(owner, errorText.c_str(), AfxGetAppName(), MB_OK | MB_ICONSTOP);
}
