// Image_Auditor's main dialog.
#include "auditor_win32/imgseal_dlg.h"

#include "auditor_win32/about_dlg.h"
#include "dlgfw/app.h"
#include "platform/files/directory_listing.h"
#include "verify/control_ids.h"

namespace auditor {

namespace {

// VerifyMode, IplPresent and the updater label: they live as long as the process.
AuditorState auditorState;

// String resource id of the executable; empty when there is none.
std::string LoadResourceString(UINT id) {
  // LoadStringA fills at most size-1 characters; a result of size-1 or more may be truncated, so
  // the buffer doubles and the load repeats. For example, with 256 bytes a count of 255 forces a
  // retry with 512.
  std::string text(256, '\0');
  for (;;) {
    const int n = LoadStringA(AfxGetInstanceHandle(), id, text.data(), static_cast<int>(text.size()));
    if (n < static_cast<int>(text.size()) - 1) {
      // A count of 0 means no such string, which gives an empty text.
      text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      return text;
    }
    text.resize(text.size() * 2);
  }
}

}  // namespace

// model_ writes to the controls through this dialog as its DialogControls and keeps its state in
// the process-wide auditorState.
CImgSealDlg::CImgSealDlg()
    : CDialog(ids::IDD_IMGSEAL_DIALOG),
      icon_(LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(ids::IDR_MAINFRAME))),
      model_(*this, auditorState) {}

CImgSealDlg::~CImgSealDlg() = default;

const MessageMap& CImgSealDlg::GetMessageMap() const {
  static const MessageMapEntry entries[] = {
      OnMessage(WM_SYSCOMMAND, &CImgSealDlg::OnSysCommand),
      OnMessage(WM_PAINT, &CImgSealDlg::OnPaint),
      OnMessage(WM_QUERYDRAGICON, &CImgSealDlg::OnQueryDragIcon),
      ::OnCtlColor(&CImgSealDlg::OnCtlColor),
      OnCommand(BN_CLICKED, ids::RadioSeparate, &CImgSealDlg::OnRadioSeparate),
      OnCommand(BN_CLICKED, ids::RadioMerged, &CImgSealDlg::OnRadioMerged),
      OnCommand(BN_CLICKED, ids::ShowResult, &CImgSealDlg::OnShowResult),
  };
  static const MessageMap map{&CDialog::GetMessageMap(), entries};
  return map;
}

BOOL CImgSealDlg::OnInitDialog() {
  // The base class must run first so that the window and its controls exist before the menu and
  // the controls are touched.
  CDialog::OnInitDialog();

  // The About item at the end of the system menu, after a separator.
  if (HMENU menu = GetSystemMenu(GetSafeHwnd(), FALSE)) {
    const std::string text = LoadResourceString(ids::IDS_ABOUTBOX);
    // Without the string, neither the separator nor the About item is added.
    if (!text.empty()) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuA(menu, MF_STRING, ids::IDM_ABOUTBOX, text.c_str());
    }
  }

  // The same icon serves as both the large and the small icon.
  SendMessageA(GetSafeHwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageA(GetSafeHwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

  // The model scans the current working directory and sets each control's text, check state and
  // enabled state.
  model_.InitControls(platform::CurrentDirectory());
  return TRUE;
}

LRESULT CImgSealDlg::OnSysCommand(WPARAM command, LPARAM) {
  if (IsAboutCommand(command)) {
    CAboutDlg about;
    about.DoModal();
    return 0;
  }
  // Every other system command, such as move or close, goes to the default handling.
  return Default();
}

LRESULT CImgSealDlg::OnPaint(WPARAM, LPARAM) {
  // Custom drawing is done only while the window is minimised.
  if (!IsIconic(GetSafeHwnd())) {
    return Default();
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(GetSafeHwnd(), &ps);
  // Asks for the icon's background to be erased through the same paint DC before the icon is drawn
  // over it.
  SendMessageA(GetSafeHwnd(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  const int iconWidth = GetSystemMetrics(SM_CXICON);
  const int iconHeight = GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(GetSafeHwnd(), &client);
  // The top-left corner comes from MinimisedIconPosition, given the client size and the system
  // icon size.
  const IconPosition at =
      MinimisedIconPosition(client.right - client.left, client.bottom - client.top, iconWidth, iconHeight);
  DrawIcon(dc, at.x, at.y, icon_);
  EndPaint(GetSafeHwnd(), &ps);
  return 0;
}

LRESULT CImgSealDlg::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(icon_); }

HBRUSH CImgSealDlg::OnCtlColor(HDC dc, HWND control, UINT ctlColorMessage) {
  // The base brush is returned unchanged; only the text colour changes, and only for controls that
  // TextColourFor names.
  HBRUSH brush = CDialog::OnCtlColor(dc, control, ctlColorMessage);
  if (const auto colour = TextColourFor(GetDlgCtrlID(control))) {
    SetTextColor(dc, *colour);
  }
  return brush;
}

void CImgSealDlg::OnRadioSeparate() { model_.OnRadioClicked(ids::RadioSeparate); }

void CImgSealDlg::OnRadioMerged() { model_.OnRadioClicked(ids::RadioMerged); }

// The current directory is read again at each click, so the check runs against the folder in
// effect at that moment.
void CImgSealDlg::OnShowResult() {
  // A file that cannot be read leaves here as CFileException; the framework reports it.
  const std::string text = model_.OnShowResult(platform::CurrentDirectory());
  // The result appears in an OK-only box titled with the application's name.
  MessageBoxA(GetSafeHwnd(), text.c_str(), AfxGetAppName(), MB_OK);
}

void CImgSealDlg::SetControlText(int id, const std::string& text) { SetItemText(id, text); }

// These three overrides are how model_ reaches the controls; each acts on the control with the
// given dialog id.
void CImgSealDlg::SetChecked(int id) { SendDlgItemMessageA(GetSafeHwnd(), id, BM_SETCHECK, BST_CHECKED, 0); }

void CImgSealDlg::DisableControl(int id) { EnableWindow(GetDlgItem(id), FALSE); }

}  // namespace auditor
