// Message boxes and dialog 101 drawn as text, actions read line by line.
#include "firmloader_cli/terminal_front_end.h"

#include <istream>
#include <string>
#include <utility>

#include "common/control_bytes.h"
#include "platform/device/debug_output.h"

namespace firmloader {
namespace {

// Inner width of the drawn dialog; longer lines run past the right border.
constexpr std::size_t kInnerWidth = 60;
// The two corners plus kInnerWidth + 2 dashes match the width of a framed row, which is "| " + 60
// columns + " |".
const std::string kRule = "+" + std::string(kInnerWidth + 2, '-') + "+\n";

// Characters (not bytes) of a UTF-8 text.
std::size_t Columns(std::string_view utf8) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é" (C3 A9) counts as
  // one column.
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Appends one line of a control's text to out, prefixed and, inside the dialog's frame,
// padded to the right border.
void AppendRow(std::string& out, std::string_view prefix, std::string_view line, bool framed) {
  if (!framed) {
    out.append(prefix).append(line) += '\n';
    return;
  }
  // The row is padded up to kInnerWidth columns. A two-column prefix and a 10-column line get 48
  // spaces, and a row wider than 60 gets none and pushes the border out.
  const std::size_t width = Columns(prefix) + Columns(line);
  out.append("| ").append(prefix).append(line);
  out.append(width < kInnerWidth ? kInnerWidth - width : 0, ' ');
  out += " |\n";
}

// The lines of a control's text (split at "\n", each "\r" dropped), each prefixed and,
// inside the dialog's frame, padded to the right border. A last line left empty is not drawn.
std::string Lines(std::u16string_view text, std::string_view prefix, bool framed) {
  const std::string utf8 = platform::ToUtf8(text);
  std::string out;
  out.reserve(utf8.size() + 2 * (kInnerWidth + 8));
  std::string line;
  std::string_view rest = utf8;
  for (;;) {
    const std::size_t cut = rest.find('\n');
    line.assign(rest.substr(0, cut));
    std::erase(line, '\r');
    // The last piece, after the final "\n", is drawn only when it is not empty. So an empty text
    // draws no row, and "a\r\n" draws the single row "a".
    if (cut == std::string_view::npos) {
      if (!line.empty()) AppendRow(out, prefix, line, framed);
      return out;
    }
    AppendRow(out, prefix, line, framed);
    rest.remove_prefix(cut + 1);
  }
}

// Text made only of whitespace trims to an empty string, which NextAction treats as a blank line.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(std::istream& in, std::function<void(std::string_view)> out, TerminalDrawing drawing)
    : in_(in), out_(std::move(out)), drawing_(drawing) {}

// Every piece of output passes through here. With drawing off, nothing is printed, but message
// boxes and the dialog are still recorded.
void TerminalFrontEnd::Print(std::string_view text) {
  if (!drawing_.draw) return;
  if (drawing_.escapeControls) {
    out_(common::EscapeControlBytes(text, common::LineEnds::kKept));
  } else {
    out_(text);
  }
}

// Reads bytes straight from the stream buffer, counting them across all calls against
// kMaxInputBytes. Returns nullopt when the stream has failed or ended, when the limit is reached,
// or when the input ends after blank lines only.
std::optional<TerminalFrontEnd::Action> TerminalFrontEnd::NextAction() {
  std::streambuf* input = in_.rdbuf();
  if (input == nullptr || !in_) return std::nullopt;
  for (;;) {
    std::string line;
    bool tooLong = false;
    bool ended = false;
    for (;;) {
      // The limit is checked before each read, so once it is reached, every later call stops
      // without reading.
      if (inputRead_ >= kMaxInputBytes) {
        InputLimit(std::to_string(kMaxInputBytes) + " bytes of input read: close");
        return std::nullopt;
      }
      const int c = input->sbumpc();
      if (c == std::char_traits<char>::eof()) {
        // Setting eofbit makes the next call stop at the !in_ check before reading anything.
        in_.setstate(std::ios::eofbit);
        ended = true;
        break;
      }
      ++inputRead_;
      if (c == '\n') break;
      if (tooLong) continue;  // the rest of an over-long line goes with it
      line.push_back(static_cast<char>(c));
      // A line longer than kMaxActionLength is thrown away, and the rest of it up to the newline
      // is skipped. It comes back as a tooLong action with empty text, even when it is the last
      // line without a newline.
      if (line.size() > kMaxActionLength) {
        tooLong = true;
        line.clear();
      }
    }
    if (tooLong) return Action{std::string(), true};
    line = Trim(line);
    if (!line.empty()) return Action{line, false};
    // A blank line is skipped and the next line is read, until the input ends.
    if (ended) return std::nullopt;  // a blank line is no action
  }
}

// Remembering the message lets the dialog loop close the dialog and leave out its own end-of-input
// note.
void TerminalFrontEnd::InputLimit(const std::string& message) {
  Print("> " + message + "\n");
  limitMessage_ = message;
}

// Counts actions in a row that changed nothing, and returns true when the count reaches
// kMaxIdleActions. Callers reset the count to 0 after an action that does something.
bool TerminalFrontEnd::IdleLimitReached() {
  if (++idleActions_ < kMaxIdleActions) return false;
  InputLimit(std::to_string(kMaxIdleActions) + " actions in a row changed nothing: close");
  return true;
}

int TerminalFrontEnd::ShowMessageBox(std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) {
  Print("\n[ Message box: " + platform::ToUtf8(caption) + " ]\n");
  Print(Lines(text, "  ", false));
  int answer = kIdOk;
  if (buttons == MessageBoxButtons::yesNo) {
    Print("  [ Yes ]  [ No ]\n");
    if (drawing_.promptActions) Print("Type yes or no and press Enter (the end of input answers no):\n");
    // No is the default, so the end of input, a failed stream, an input limit or the idle limit
    // all answer No.
    answer = kIdNo;  // the end of input, or too many other lines, answers No
    while (const auto action = NextAction()) {
      if (action->text == "yes" || action->text == "no") {
        idleActions_ = 0;
        answer = action->text == "yes" ? kIdYes : kIdNo;
        Print("> " + action->text + "\n");
        break;
      }
      Print("> " + (action->tooLong ? std::string("(line too long)") : action->text) + ": answer yes or no\n");
      if (IdleLimitReached()) break;
    }
  } else {
    Print("  [ OK ]\n> ok (acknowledged)\n");
  }
  // The box is recorded whether or not it was drawn, and the report lists these in the order
  // shown.
  messageBoxes_.push_back(MessageBoxRecord{std::u16string(caption), std::u16string(text), buttons, answer});
  return answer;
}

void TerminalFrontEnd::Draw(const DialogContents& window) {
  // The caption is padded so that [OK] ends at the right border. A 20-column caption gets 60 - 20
  // - 4 = 36 spaces; a caption that is too long gets no padding.
  const std::u16string okButton = window.HasCaptionOk() ? u"[OK]" : u"";
  std::u16string caption = window.Caption();
  const std::size_t captionWidth = Columns(platform::ToUtf8(caption));
  if (captionWidth + okButton.size() < kInnerWidth) {
    caption += std::u16string(kInnerWidth - captionWidth - okButton.size(), u' ');
  }
  Print("\n" + kRule);
  Print(Lines(caption + okButton, "", true));
  Print(kRule);
  Print(Lines(window.ItemText(kStatusTextId), "", true));
  // A single space is used because an empty text draws no row; this gives one blank framed row.
  Print(Lines(u" ", "", true));
  Print(Lines(kNewInfoLabel, "", true));
  Print(Lines(window.ItemText(kNewInfoBoxId), "  ", true));
  Print(Lines(kCurrentInfoLabel, "", true));
  Print(Lines(window.ItemText(kCurrentInfoBoxId), "  ", true));
  Print(kRule);
  Print(window.HasCaptionOk() ? "Caption OK button: present (actions: ok, close)\n"
                              : "Caption OK button: absent (actions: close)\n");
  if (drawing_.promptActions) {
    Print(std::string("Type one action per line and press Enter: ") + (window.HasCaptionOk() ? "ok, close" : "close") +
          " (the end of input closes the dialog):\n");
  }
}

// Questions the dialog procedure raises through the window go back to ShowMessageBox, so they are
// printed and recorded like any other message box. The dialog is initialised before it is first
// drawn.
int TerminalFrontEnd::RunConfirmDialog(ConfirmDialog& dialog) {
  DialogContents window([this](std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) {
    return ShowMessageBox(text, caption, buttons);
  });
  dialog.Procedure(window, kWmInitDialog, 0, 0);
  Draw(window);

  // The modal loop: one action per line until the dialog ends.
  int actions = 0;
  while (!window.Result()) {
    // Once kMaxDialogActions is reached, the dialog is closed just as if close had been typed.
    if (++actions > kMaxDialogActions) {
      InputLimit(std::to_string(kMaxDialogActions) + " actions read: close");
      dialog.Procedure(window, kWmClose, 0, 0);
      break;
    }
    const auto action = NextAction();
    if (!action) {
      // After an input limit, its own message has already been printed, so the end-of-input note
      // is left out.
      if (!limitMessage_) Print("> (end of input) close\n");
      dialog.Procedure(window, kWmClose, 0, 0);
      break;
    }
    bool changed = false;
    if (action->tooLong) {
      Print("> (line too long): unknown action (ok, yes, no, close)\n");
    } else if (action->text == "ok") {
      Print("> ok\n");
      const std::size_t boxes = messageBoxes_.size();
      dialog.Procedure(window, kWmCommand, static_cast<std::uintptr_t>(kIdOk), 0);
      // "ok" counts as a change only when it brought up a new message box.
      changed = messageBoxes_.size() != boxes;
      if (!window.Result() && !limitMessage_) {
        Print(messageBoxes_.size() == boxes ? "(no caption OK button: nothing happens)\n"
                                            : "(the dialog stays open)\n");
      }
    } else if (action->text == "close") {
      Print("> close\n");
      dialog.Procedure(window, kWmClose, 0, 0);
      changed = true;
    } else if (action->text == "yes" || action->text == "no") {
      Print("> " + action->text + ": no question is shown\n");
    } else {
      Print("> " + action->text + ": unknown action (ok, yes, no, close)\n");
    }
    // A change made while a limit message is set, such as a question that ran into the input
    // limit, does not reset the idle count.
    if (changed && !limitMessage_) {
      idleActions_ = 0;
    } else if (!changed && !window.Result()) {
      IdleLimitReached();
    }
    // An input limit, here or inside the question, closes the dialog as "close" does.
    if (limitMessage_ && !window.Result()) dialog.Procedure(window, kWmClose, 0, 0);
  }

  const int result = *window.Result();
  Print("Dialog ended with result " + std::to_string(result) + "\n");
  // The control texts are taken as they stand when the dialog ends, together with whether the
  // caption OK button was present.
  dialog_ = DialogRecord{window.ItemText(kStatusTextId), window.ItemText(kNewInfoBoxId),
                         window.ItemText(kCurrentInfoBoxId), window.HasCaptionOk(), result};
  return result;
}

}  // namespace firmloader
