// The confirmation dialog's procedure.
#include "updater/confirm_dialog.h"

namespace firmloader {

// NOTFOUND and COMBINATION fall back to fixed texts when errorText is empty; MULTICOPYES shows
// errorText even when it is empty. Every other outcome keeps the template's question.
std::optional<std::u16string> StatusTextFor(ScanOutcome outcome, std::u16string_view errorText) {
  switch (outcome) {
    case ERR_FILE_NOTFOUND:
      return std::u16string(errorText.empty() ? kStatusNotFound : errorText);
    case ERR_FILE_MULTICOPYES:
      return std::u16string(errorText);
    case ERR_FILE_COMBINATION:
      return std::u16string(errorText.empty() ? kStatusCombination : errorText);
    default:
      return std::nullopt;
  }
}

ConfirmDialog::ConfirmDialog(FirmLoaderContext& ctx, std::u16string_view titleText)
    : ctx_(ctx), titleText_(titleText) {}

std::intptr_t ConfirmDialog::Procedure(DialogWindow& window, unsigned message, std::uintptr_t wParam,
                                       std::intptr_t /*lParam*/) {
  switch (message) {
    case kWmInitDialog:
      OnInitDialog(window);
      break;
    case kWmCommand:
      OnCommand(window, wParam);
      break;
    case kWmClose:
      OnClose(window, wParam);
      break;
    default:
      break;
  }
  return 0;
}

void ConfirmDialog::OnInitDialog(DialogWindow& window) {
  window.SetCaption(titleText_);
  // Both values are reset before the scan, so text or an offer left from an earlier opening does
  // not show; the scan may fill ErrorText again.
  updateOffered_ = 0;
  ctx_.state.ErrorText.fill(0);
  // The common-controls initialisation of the device has no counterpart here.

  const ScanOutcome outcome = ScanImage(ctx_);
  scanOutcome_ = outcome;
  if (outcome == ERR_NONE) {
    // Replaces the whole extended style so that the caption gets an OK button, and only when the
    // scan found nothing wrong.
    window.SetExtendedStyle(kWsExCaptionOkBtn);
    updateOffered_ = 1;
  } else if (const auto status = StatusTextFor(outcome, WideView(ctx_.state.ErrorText))) {
    window.SetItemText(kStatusTextId, *status);
  }

  ShowImageInfo(ctx_, window);
  window.BringToFront();
}

void ConfirmDialog::OnCommand(DialogWindow& window, std::uintptr_t wParam) {
  // The command id is the low 16 bits; the notification code in the high word is ignored. OK does
  // nothing unless an update was offered.
  if (updateOffered_ != 1 || (wParam & 0xFFFF) != static_cast<std::uintptr_t>(kIdOk)) return;
  if (window.ShowMessageBox(kFactoryResetQuestion, titleText_, MessageBoxButtons::yesNo) == kIdYes) {
    // Any answer other than Yes leaves the dialog open and the offer still at 1.
    window.EndDialog(1);
  }
}

void ConfirmDialog::OnClose(DialogWindow& window, std::uintptr_t wParam) {
  // The dialog's result is only the low word, so 0x12345 ends it with 0x2345.
  window.EndDialog(static_cast<int>(wParam & 0xFFFF));
}

}  // namespace firmloader
