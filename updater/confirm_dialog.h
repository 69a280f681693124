// The confirmation dialog (resource 101) as a toolkit-free model: its dialog
// procedure drives a DialogWindow, which the Win32 front end implements with
// real windows and the terminal front end with text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fwimage/firmloader_state.h"
#include "fwimage/image_info_text.h"
#include "fwimage/image_scan.h"

namespace firmloader {

// Resource ids: the dialog, its icon group and its status line (the two edit
// boxes are kNewInfoBoxId 1000 and kCurrentInfoBoxId 1001).
inline constexpr int kConfirmDialogId = 101;
inline constexpr int kDialogIconId = 102;
inline constexpr int kStatusTextId = 1002;

// Window messages, command and answer ids, as the platform numbers them.
inline constexpr unsigned kWmClose = 0x0010;
inline constexpr unsigned kWmInitDialog = 0x0110;
inline constexpr unsigned kWmCommand = 0x0111;
inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// Extended style that puts an OK button into the caption bar.
inline constexpr std::uint32_t kWsExCaptionOkBtn = 0x80000000u;

// The buttons of a message box (MB_OK 0, MB_YESNO 4); FirmLoader's boxes have no icon.
enum class MessageBoxButtons : unsigned { ok = 0, yesNo = 4 };

// Texts of the dialog template.
inline constexpr std::u16string_view kDialogTemplateCaption = u"FirmLoader";
inline constexpr std::u16string_view kStatusTemplateText = u"Do you want to update to new image now?";
inline constexpr std::u16string_view kCurrentInfoLabel = u"Current image information";
inline constexpr std::u16string_view kNewInfoLabel = u"New image information";

// Status line texts and the confirmation question.
inline constexpr std::u16string_view kStatusNotFound = u"Cannot find image file!";
inline constexpr std::u16string_view kStatusCombination = u"Problem with new image!\nSee below..";
inline constexpr std::u16string_view kFactoryResetQuestion =
    u"Firmware upgrade requires a factory reset. All installed applications and customized settings will be "
    u"lost. Do you want to continue?";

// The window operations the dialog procedure uses.
class DialogWindow : public InfoTextSink {
 public:
  // Sets the dialog's caption.
  virtual void SetCaption(std::u16string_view text) = 0;
  // Sets the text of the control controlId (SetDlgItemTextW).
  virtual void SetItemText(int controlId, std::u16string_view text) = 0;
  // Replaces the whole extended window style (SetWindowLongW with GWL_EXSTYLE).
  virtual void SetExtendedStyle(std::uint32_t exStyle) = 0;
  // Brings the dialog to the foreground.
  virtual void BringToFront() = 0;
  // Ends the modal dialog with result.
  virtual void EndDialog(int result) = 0;
  // Shows a message box without owner window and no icon; returns the id of the button pressed.
  virtual int ShowMessageBox(std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) = 0;
};

// The status line text for a scan outcome; nullopt when the line keeps the template's question.
std::optional<std::u16string> StatusTextFor(ScanOutcome outcome, std::u16string_view errorText);

// The dialog's behaviour and its one module-level item, UpdateOffered.
class ConfirmDialog {
 public:
  // ctx is the scan's context (state, files, debug); titleText the caption of dialog and boxes.
  ConfirmDialog(FirmLoaderContext& ctx, std::u16string_view titleText);

  // The dialog procedure: WM_INITDIALOG, WM_COMMAND and WM_CLOSE; 0 for every message.
  std::intptr_t Procedure(DialogWindow& window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

  // Caption, reset, scan, status line or caption OK button, both information boxes, foreground.
  void OnInitDialog(DialogWindow& window);
  // IDOK while an update is offered asks the factory-reset question; Yes ends the dialog with 1.
  void OnCommand(DialogWindow& window, std::uintptr_t wParam);
  // Ends the dialog with the low 16 bits of wParam.
  void OnClose(DialogWindow& window, std::uintptr_t wParam);

  // 1 after a scan that found an installable set, else 0.
  std::uint32_t UpdateOffered() const { return updateOffered_; }
  // The outcome of the scan run when the dialog opened; nullopt before.
  std::optional<ScanOutcome> ScanResult() const { return scanOutcome_; }

 private:
  FirmLoaderContext& ctx_;
  std::u16string titleText_;
  std::uint32_t updateOffered_ = 0;
  std::optional<ScanOutcome> scanOutcome_;
};

}  // namespace firmloader
