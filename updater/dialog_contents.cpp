// Dialog 101's window as plain data.
#include "updater/dialog_contents.h"

namespace firmloader {

DialogContents::DialogContents(MessageBoxHandler messageBox)
    : messageBox_(std::move(messageBox)), caption_(kDialogTemplateCaption) {
  items_[kStatusTextId] = kStatusTemplateText;
  items_[kNewInfoBoxId] = u"";
  items_[kCurrentInfoBoxId] = u"";
}

void DialogContents::EndDialog(int result) {
  // The first end counts; the modal loop stops there.
  if (!result_) result_ = result;
}

int DialogContents::ShowMessageBox(std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) {
  return messageBox_ ? messageBox_(text, caption, buttons) : (buttons == MessageBoxButtons::yesNo ? kIdNo : kIdOk);
}

std::u16string DialogContents::ItemText(int controlId) const {
  const auto it = items_.find(controlId);
  return it == items_.end() ? std::u16string() : it->second;
}

}  // namespace firmloader
