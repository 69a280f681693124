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
// Input is read in bounded pieces: a line longer than kMaxActionLength bytes is
// an unknown action (each further kMaxActionLength bytes of it another one), and
// after kMaxIdleActions actions in a row that change nothing (unknown words, empty
// lines, an answer without a question, OK without an offer) the dialog is closed
// as by "close" (an open question is answered No), with a message; so it is
// after kMaxDialogActions actions of any kind.
inline constexpr std::size_t kMaxActionLength = 4096;
inline constexpr int kMaxIdleActions = 10;
// However the actions alternate, a dialog reads at most this many lines before it is closed.
inline constexpr int kMaxDialogActions = 1000;

class TerminalFrontEnd : public FrontEnd {
 public:
  // Reads actions from in; draws on out unless draw is false (then nothing is written), with
  // control bytes escaped when escapeControls is set (out is a terminal).
  TerminalFrontEnd(std::istream& in, std::ostream& out, bool draw, bool escapeControls = false);

  int ShowMessageBox(std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) override;
  int RunConfirmDialog(ConfirmDialog& dialog) override;

  // Every message box shown, in order, with its answer.
  const std::vector<MessageBoxRecord>& MessageBoxes() const { return messageBoxes_; }
  // The dialog as it ended; nullopt when none was run.
  const std::optional<DialogRecord>& Dialog() const { return dialog_; }
  // Why the input stopped being read before its end (an input limit), or nothing.
  const std::optional<std::string>& InputLimitMessage() const { return limitMessage_; }

 private:
  // The next input line, trimmed (empty for a blank line; a line longer than kMaxActionLength
  // comes in pieces, each marked too long); nullopt at the end of input.
  struct Action {
    std::string text;
    bool tooLong = false;
  };
  std::optional<Action> NextAction();
  // Counts an action that changed nothing; true (with the message) once kMaxIdleActions came in a row.
  bool IdleLimitReached();
  // Draws and keeps the message of an input limit.
  void InputLimit(const std::string& message);
  void Draw(const DialogContents& window);
  void Print(std::string_view text);

  std::istream& in_;
  std::ostream& out_;
  bool draw_;
  bool escapeControls_;
  std::vector<MessageBoxRecord> messageBoxes_;
  std::optional<DialogRecord> dialog_;
  int idleActions_ = 0;
  std::optional<std::string> limitMessage_;
};

}  // namespace firmloader
