// The Linux front end of FirmLoader: draws message boxes and dialog 101 as text
// and reads the user's actions from a stream, one per line.
#pragma once

#include <iosfwd>
#include <optional>
#include <vector>

#include "firmloader_cli/run_report.h"
#include "updater/dialog_contents.h"
#include "updater/front_end.h"

namespace firmloader {

// Actions, one per line: "ok" (the caption OK button: WM_COMMAND with IDOK),
// "yes" / "no" (answers while the question is shown), "close" (WM_CLOSE with
// 0). The end of input closes the dialog (and answers an open question No).
// Message boxes with only an OK button are acknowledged without input.
class TerminalFrontEnd : public FrontEnd {
 public:
  // Reads actions from in; draws on out unless draw is false (then nothing is written).
  TerminalFrontEnd(std::istream& in, std::ostream& out, bool draw);

  int ShowMessageBox(std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) override;
  int RunConfirmDialog(ConfirmDialog& dialog) override;

  // Every message box shown, in order, with its answer.
  const std::vector<MessageBoxRecord>& MessageBoxes() const { return messageBoxes_; }
  // The dialog as it ended; nullopt when none was run.
  const std::optional<DialogRecord>& Dialog() const { return dialog_; }

 private:
  // The next non-blank input line, trimmed; nullopt at the end of input.
  std::optional<std::string> NextAction();
  void Draw(const DialogContents& window);
  void Print(std::string_view text);

  std::istream& in_;
  std::ostream& out_;
  bool draw_;
  std::vector<MessageBoxRecord> messageBoxes_;
  std::optional<DialogRecord> dialog_;
};

}  // namespace firmloader
