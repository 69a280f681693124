// The Linux front end of FirmLoader: draws message boxes and dialog 101 as text
// and reads the user's actions from a stream, one per line.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

#include "firmloader_cli/run_report.h"
#include "updater/dialog_contents.h"
#include "updater/front_end.h"

namespace firmloader {

// Actions, one per line: "ok" (the caption OK button: WM_COMMAND with IDOK),
// "yes" / "no" (answers while the question is shown), "close" (WM_CLOSE with
// 0). The end of input closes the dialog (and answers an open question No).
// Message boxes with only an OK button are acknowledged without input. Blank
// lines are no action. Input is read in bounded pieces: a line longer than
// kMaxActionLength bytes is one unknown action, the rest of it up to its line
// end discarded with it; after kMaxIdleActions actions in a row that change
// nothing (unknown words, an over-long line, an answer without a question, OK
// without an offer) the dialog is closed as by "close" (an open question is
// answered No), with a message; so it is after kMaxDialogActions actions of any
// kind, and once kMaxInputBytes bytes of input were read.
inline constexpr std::size_t kMaxActionLength = 4096;
inline constexpr int kMaxIdleActions = 10;
// However the actions alternate, a dialog reads at most this many lines before it is closed.
inline constexpr int kMaxDialogActions = 1000;
// However the input is laid out (blank lines, a line without end), no more of it is read.
inline constexpr std::size_t kMaxInputBytes = std::size_t{4} * 1024 * 1024;

// How the front end draws.
struct TerminalDrawing {
  bool draw = true;             // false: nothing is written (a JSON run)
  bool escapeControls = false;  // the output is a terminal: control bytes are shown escaped
  bool promptActions = false;   // the input is a terminal: say which actions are read before reading
};

class TerminalFrontEnd : public FrontEnd {
 public:
  // Reads actions from in; draws through out as drawing says.
  TerminalFrontEnd(std::istream& in, std::function<void(std::string_view)> out, TerminalDrawing drawing);

  int ShowMessageBox(std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) override;
  int RunConfirmDialog(ConfirmDialog& dialog) override;

  // Every message box shown, in order, with its answer.
  const std::vector<MessageBoxRecord>& MessageBoxes() const { return messageBoxes_; }
  // The dialog as it ended; nullopt when none was run.
  const std::optional<DialogRecord>& Dialog() const { return dialog_; }
  // Why the input stopped being read before its end (an input limit), or nothing.
  const std::optional<std::string>& InputLimitMessage() const { return limitMessage_; }

 private:
  // The next input line that is not blank, trimmed (a line longer than kMaxActionLength is
  // empty and marked too long, its rest discarded); nullopt at the end of input, or once
  // kMaxInputBytes were read (then with the limit's message).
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
  std::function<void(std::string_view)> out_;
  TerminalDrawing drawing_;
  std::vector<MessageBoxRecord> messageBoxes_;
  std::optional<DialogRecord> dialog_;
  int idleActions_ = 0;
  std::size_t inputRead_ = 0;
  std::optional<std::string> limitMessage_;
};

}  // namespace firmloader
