#include "firmloader_win32/win32_front_end.h"

#include <vector>

#include "firmloader_win32/dialog_template.h"
#include "firmloader_win32/firmloader_resource.h"
#include "firmloader_win32/win32_dialog_window.h"
#include "updater/firmloader_program.h"

namespace firmloader {
namespace {

static_assert(IDD_FIRMLOADER == kConfirmDialogId && IDI_FIRMLOADER == kDialogIconId);
static_assert(IDC_NEW_INFO == kNewInfoBoxId && IDC_CURRENT_INFO == kCurrentInfoBoxId && IDC_STATUS == kStatusTextId);
static_assert(FIRMLOADER_VERSION_MAJOR == kVersionMajor && FIRMLOADER_VERSION_MINOR == kVersionMinor &&
              FIRMLOADER_VERSION_BUILD == kVersionBuild);
static_assert(IDOK == kIdOk && IDYES == kIdYes && IDNO == kIdNo);
static_assert(WM_CLOSE == kWmClose && WM_INITDIALOG == kWmInitDialog && WM_COMMAND == kWmCommand);
static_assert(static_cast<UINT>(MessageBoxButtons::ok) == MB_OK &&
              static_cast<UINT>(MessageBoxButtons::yesNo) == MB_YESNO);

// The dialog whose modal loop runs; the dialog is started with parameter 0, so the
// procedure finds its model here (one thread, one dialog at a time).
ConfirmDialog* activeDialog = nullptr;

// The two information boxes, each three lines ending in CR LF.
constexpr int kInfoBoxes[] = {IDC_NEW_INFO, IDC_CURRENT_INFO};

// Shows the first line of each information box again (see RunConfirmDialog).
void ScrollInfoBoxesToTop(HWND window) {
  for (const int id : kInfoBoxes) {
    const LRESULT firstVisible = ::SendDlgItemMessageW(window, id, EM_GETFIRSTVISIBLELINE, 0, 0);
    ::SendDlgItemMessageW(window, id, EM_LINESCROLL, 0, -firstVisible);
  }
}

INT_PTR CALLBACK ConfirmDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (activeDialog != nullptr) {
    Win32DialogWindow dialogWindow(window);
    activeDialog->Procedure(dialogWindow, message, wParam, lParam);
    if (message == WM_INITDIALOG) ScrollInfoBoxesToTop(window);
  }
  return FALSE;
}

}  // namespace

int Win32FrontEnd::ShowMessageBox(std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) {
  return OwnerlessMessageBox(text, caption, buttons);
}

int Win32FrontEnd::RunConfirmDialog(ConfirmDialog& dialog) {
  const HRSRC found = ::FindResourceW(instance_, MAKEINTRESOURCEW(IDD_FIRMLOADER), MAKEINTRESOURCEW(5));  // RT_DIALOG
  const HGLOBAL loaded = found != nullptr ? ::LoadResource(instance_, found) : nullptr;
  // On the device LoadResource already gives the template; the desktop needs LockResource.
  const auto* resource = loaded != nullptr ? static_cast<const std::uint8_t*>(::LockResource(loaded)) : nullptr;
  if (resource == nullptr) return -1;

  // A desktop edit box without ES_AUTOVSCROLL refuses an insertion that would put a line
  // below its last visible one, and in a box of 30 dialog units the CR LF of the third
  // line opens a fourth: the desktop shows the boxes from a copy of the template whose
  // boxes scroll, and scrolls them back to their first line once they are filled.
  std::vector<std::uint8_t> desktopTemplate(resource, resource + ::SizeofResource(instance_, found));
  for (const int id : kInfoBoxes) AddControlStyle(desktopTemplate, static_cast<std::uint16_t>(id), ES_AUTOVSCROLL);

  activeDialog = &dialog;
  const INT_PTR result = ::DialogBoxIndirectParamW(instance_, reinterpret_cast<LPCDLGTEMPLATEW>(desktopTemplate.data()),
                                                   nullptr, ConfirmDialogProc, 0);
  activeDialog = nullptr;
  return static_cast<int>(result);
}

}  // namespace firmloader
