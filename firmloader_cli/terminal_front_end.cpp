// Message boxes and dialog 101 drawn as text, actions read line by line.
#include "firmloader_cli/terminal_front_end.h"

#include <istream>
#include <ostream>
#include <string>

#include "platform/device/debug_output.h"

namespace firmloader {
namespace {

// Inner width of the drawn dialog; longer lines run past the right border.
constexpr std::size_t kInnerWidth = 60;
const std::string kRule = "+" + std::string(kInnerWidth + 2, '-') + "+\n";

// Characters (not bytes) of a UTF-8 text.
std::size_t Columns(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The lines of a control's text (split at "\n", each "\r" dropped), each prefixed and,
// inside the dialog's frame, padded to the right border.
std::string Lines(std::u16string_view text, std::string_view prefix, bool framed) {
  std::string out;
  std::string line;
  const std::string utf8 = platform::ToUtf8(text);
  const auto emit = [&] {
    std::string row = std::string(prefix) + line;
    if (framed) {
      const std::size_t width = Columns(row);
      row = "| " + row + std::string(width < kInnerWidth ? kInnerWidth - width : 0, ' ') + " |";
    }
    out += row + "\n";
  };
  for (std::size_t i = 0; i <= utf8.size(); ++i) {
    if (i == utf8.size() || utf8[i] == '\n') {
      if (i != utf8.size() || !line.empty()) emit();
      line.clear();
    } else if (utf8[i] != '\r') {
      line += utf8[i];
    }
  }
  return out;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(std::istream& in, std::ostream& out, bool draw) : in_(in), out_(out), draw_(draw) {}

void TerminalFrontEnd::Print(std::string_view text) {
  if (draw_) out_ << text << std::flush;
}

std::optional<std::string> TerminalFrontEnd::NextAction() {
  std::string line;
  while (std::getline(in_, line)) {
    std::string action = Trim(line);
    if (!action.empty()) return action;
  }
  return std::nullopt;
}

int TerminalFrontEnd::ShowMessageBox(std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) {
  Print("\n[ Message box: " + platform::ToUtf8(caption) + " ]\n");
  Print(Lines(text, "  ", false));
  int answer = kIdOk;
  if (buttons == MessageBoxButtons::yesNo) {
    Print("  [ Yes ]  [ No ]\n");
    answer = kIdNo;  // the end of input answers No
    while (const auto action = NextAction()) {
      if (*action == "yes" || *action == "no") {
        answer = *action == "yes" ? kIdYes : kIdNo;
        Print("> " + *action + "\n");
        break;
      }
      Print("> " + *action + ": answer yes or no\n");
    }
  } else {
    Print("  [ OK ]\n> ok (acknowledged)\n");
  }
  messageBoxes_.push_back(MessageBoxRecord{std::u16string(caption), std::u16string(text), buttons, answer});
  return answer;
}

void TerminalFrontEnd::Draw(const DialogContents& window) {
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
  Print(Lines(u" ", "", true));
  Print(Lines(kNewInfoLabel, "", true));
  Print(Lines(window.ItemText(kNewInfoBoxId), "  ", true));
  Print(Lines(kCurrentInfoLabel, "", true));
  Print(Lines(window.ItemText(kCurrentInfoBoxId), "  ", true));
  Print(kRule);
  Print(window.HasCaptionOk() ? "Caption OK button: present (actions: ok, close)\n"
                              : "Caption OK button: absent (actions: close)\n");
}

int TerminalFrontEnd::RunConfirmDialog(ConfirmDialog& dialog) {
  DialogContents window([this](std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) {
    return ShowMessageBox(text, caption, buttons);
  });
  dialog.Procedure(window, kWmInitDialog, 0, 0);
  Draw(window);

  // The modal loop: one action per line until the dialog ends.
  while (!window.Result()) {
    const auto action = NextAction();
    if (!action) {
      Print("> (end of input) close\n");
      dialog.Procedure(window, kWmClose, 0, 0);
      break;
    }
    if (*action == "ok") {
      Print("> ok\n");
      const std::size_t boxes = messageBoxes_.size();
      dialog.Procedure(window, kWmCommand, static_cast<std::uintptr_t>(kIdOk), 0);
      if (!window.Result()) {
        Print(messageBoxes_.size() == boxes ? "(no caption OK button: nothing happens)\n"
                                            : "(the dialog stays open)\n");
      }
    } else if (*action == "close") {
      Print("> close\n");
      dialog.Procedure(window, kWmClose, 0, 0);
    } else if (*action == "yes" || *action == "no") {
      Print("> " + *action + ": no question is shown\n");
    } else {
      Print("> " + *action + ": unknown action (ok, yes, no, close)\n");
    }
  }

  const int result = *window.Result();
  Print("Dialog ended with result " + std::to_string(result) + "\n");
  dialog_ = DialogRecord{window.ItemText(kStatusTextId), window.ItemText(kNewInfoBoxId),
                         window.ItemText(kCurrentInfoBoxId), window.HasCaptionOk(), result};
  return result;
}

}  // namespace firmloader
