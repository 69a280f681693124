// Dialog 101's window as plain data: the caption, the texts of the status line
// and the two information boxes, the extended style and how the dialog ended.
// The terminal front end draws it; tests read it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "updater/confirm_dialog.h"

namespace firmloader {

class DialogContents : public DialogWindow {
 public:
  // Answers a message box: (text, caption, buttons) -> button id.
  using MessageBoxHandler = std::function<int(std::u16string_view, std::u16string_view, MessageBoxButtons)>;

  // A window as the template creates it: caption "FirmLoader", the status line's
  // question, empty boxes, no extended style.
  explicit DialogContents(MessageBoxHandler messageBox);

  void SetCaption(std::u16string_view text) override { caption_ = text; }
  void SetItemText(int controlId, std::u16string_view text) override { items_[controlId] = text; }
  void AppendText(int controlId, std::u16string_view text) override { items_[controlId] += text; }
  void SetExtendedStyle(std::uint32_t exStyle) override { exStyle_ = exStyle; }
  void BringToFront() override { ++broughtToFront_; }
  void EndDialog(int result) override;
  int ShowMessageBox(std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) override;

  const std::u16string& Caption() const { return caption_; }
  // The text of a control (empty for one never set).
  std::u16string ItemText(int controlId) const;
  std::uint32_t ExtendedStyle() const { return exStyle_; }
  // Whether the caption bar carries the OK button.
  bool HasCaptionOk() const { return (exStyle_ & kWsExCaptionOkBtn) != 0; }
  int BroughtToFront() const { return broughtToFront_; }
  // The result the dialog ended with; nullopt while it is open.
  std::optional<int> Result() const { return result_; }

 private:
  MessageBoxHandler messageBox_;
  std::u16string caption_;
  std::map<int, std::u16string> items_;
  std::uint32_t exStyle_ = 0;
  int broughtToFront_ = 0;
  std::optional<int> result_;
};

}  // namespace firmloader
