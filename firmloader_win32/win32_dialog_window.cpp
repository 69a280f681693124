#include "firmloader_win32/win32_dialog_window.h"

#include <string>

namespace firmloader {

std::wstring WideZ(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

int OwnerlessMessageBox(std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) {
  return ::MessageBoxW(nullptr, WideZ(text).c_str(), WideZ(caption).c_str(), static_cast<UINT>(buttons));
}

void Win32DialogWindow::AppendText(int controlId, std::u16string_view text) {
  // Inserted at the caret, which nothing else moves, so the lines follow each other;
  // wParam 0: the insertion cannot be undone.
  const std::wstring line = WideZ(text);
  ::SendDlgItemMessageW(dialog_, controlId, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

void Win32DialogWindow::SetCaption(std::u16string_view text) { ::SetWindowTextW(dialog_, WideZ(text).c_str()); }

void Win32DialogWindow::SetItemText(int controlId, std::u16string_view text) {
  ::SetDlgItemTextW(dialog_, controlId, WideZ(text).c_str());
}

void Win32DialogWindow::SetExtendedStyle(std::uint32_t exStyle) {
  ::SetWindowLongW(dialog_, GWL_EXSTYLE, static_cast<LONG>(exStyle));
  if ((exStyle & kWsExCaptionOkBtn) != 0) ShowCaptionOkStandIn();
}

void Win32DialogWindow::BringToFront() { ::SetForegroundWindow(dialog_); }

void Win32DialogWindow::EndDialog(int result) { ::EndDialog(dialog_, result); }

int Win32DialogWindow::ShowMessageBox(std::u16string_view text, std::u16string_view caption,
                                      MessageBoxButtons buttons) {
  return OwnerlessMessageBox(text, caption, buttons);
}

void Win32DialogWindow::ShowCaptionOkStandIn() {
  if (::GetDlgItem(dialog_, kIdOk) != nullptr) return;
  RECT rect = kCaptionOkStandInRect;
  ::MapDialogRect(dialog_, &rect);
  const HWND button = ::CreateWindowExW(
      0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, rect.left, rect.top,
      rect.right - rect.left, rect.bottom - rect.top, dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdOk)),
      reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(dialog_, GWLP_HINSTANCE)), nullptr);
  if (button == nullptr) return;
  // The dialog's font, as the controls of the template have it. Clicking the button
  // sends WM_COMMAND with IDOK to the dialog, as the caption button does.
  ::SendMessageW(button, WM_SETFONT, ::SendMessageW(dialog_, WM_GETFONT, 0, 0), FALSE);
}

}  // namespace firmloader
