// The terminal front end: what it draws and how it turns input lines into
// the dialog's messages.
#include "firmloader_cli/terminal_front_end.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/device/device_file_system_posix.h"
#include "testing/test_device.h"

namespace firmloader {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each member is initialized in declaration order, so `in` and `drawn` are built before
// `frontEnd`. `frontEnd` keeps a reference to `in`, and its output lambda appends to `drawn`
// through `this`. Moving `frontEnd` above them would hand it objects that are not yet constructed.
struct FrontEndRig {
  // The default drawing has `draw` on and both terminal options off, so output is plain text and
  // no prompts are written.
  explicit FrontEndRig(const std::string& input, TerminalDrawing drawing = {})
      : in(input),
        frontEnd(
            in, [this](std::string_view text) { drawn += text; }, drawing) {}
  std::istringstream in;
  std::string drawn;
  TerminalFrontEnd frontEnd;
};

// A box with only an OK button returns `kIdOk` without touching the stream, so the "yes" meant for
// a later dialog is still there afterwards.
TEST(TerminalMessageBox, OkBoxIsAcknowledgedWithoutReadingInput) {
  FrontEndRig rig("yes\n");
  EXPECT_EQ(rig.frontEnd.ShowMessageBox(u"Could Not Find Image File!", u"FirmLoader(v.1.8.0)", MessageBoxButtons::ok),
            kIdOk);
  EXPECT_EQ(rig.drawn,
            "\n[ Message box: FirmLoader(v.1.8.0) ]\n"
            "  Could Not Find Image File!\n"
            "  [ OK ]\n"
            "> ok (acknowledged)\n");
  std::string rest;
  EXPECT_TRUE(std::getline(rig.in, rest));  // the input was left for the dialog
  EXPECT_EQ(rest, "yes");
  // The acknowledged box is still recorded once, with `kIdOk` as its answer.
  ASSERT_EQ(rig.frontEnd.MessageBoxes().size(), 1u);
  EXPECT_EQ(rig.frontEnd.MessageBoxes()[0].answer, kIdOk);
}

// A newline in the box text starts a new drawn line, and each line gets the same two-space indent.
TEST(TerminalMessageBox, MultiLineTextIsDrawnLineByLine) {
  FrontEndRig rig("");
  rig.frontEnd.ShowMessageBox(u"Image combination failed!\nPlease Consult User Guide.", u"T", MessageBoxButtons::ok);
  EXPECT_THAT(rig.drawn, HasSubstr("  Image combination failed!\n  Please Consult User Guide.\n"));
}

// Each "\r" is dropped wherever it stands; an empty line between others is drawn, an empty last one is not.
TEST(TerminalMessageBox, CarriageReturnsAndEmptyLines) {
  struct Case {
    std::u16string_view text;
    std::string lines;
  };
  // Worked case: u"x\ry\r\n\r\n\r" loses every "\r" and becomes "xy\n\n". That gives the lines
  // "xy", "" and a final empty one, and only the final one is dropped, leaving "  xy\n  \n". The
  // last case shows the text is drawn as UTF-8, so U+00E9 takes two bytes.
  const Case cases[] = {
      {u"a\r\nb\r\n", "  a\n  b\n"},
      {u"a\n\nb", "  a\n  \n  b\n"},
      {u"a\n\r", "  a\n"},
      {u"x\ry\r\n\r\n\r", "  xy\n  \n"},
      {u"\n", "  \n"},
      {u"", ""},
      {u"\u00e9\r", "  \xc3\xa9\n"},
  };
  for (const Case& c : cases) {
    FrontEndRig rig("");
    rig.frontEnd.ShowMessageBox(c.text, u"T", MessageBoxButtons::ok);
    EXPECT_EQ(rig.drawn, "\n[ Message box: T ]\n" + c.lines + "  [ OK ]\n> ok (acknowledged)\n");
  }
}

TEST(TerminalMessageBox, QuestionTakesTheFirstYesOrNoAndTheEndOfInputAnswersNo) {
  struct Case {
    const char* input;
    int answer;
  };
  // Blank lines are skipped, surrounding spaces are trimmed, and "maybe" and "ok" are not answers
  // while the question is open. Only "yes" or "no" settles it, and both "close" and empty input
  // answer No.
  const Case cases[] = {{"yes\n", kIdYes}, {"no\n", kIdNo},   {"  yes  \n", kIdYes}, {"\nmaybe\nok\nyes\n", kIdYes},
                        {"", kIdNo},       {"close\n", kIdNo}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    FrontEndRig rig(c.input);
    EXPECT_EQ(rig.frontEnd.ShowMessageBox(u"Continue?", u"T", MessageBoxButtons::yesNo), c.answer);
    EXPECT_THAT(rig.drawn, HasSubstr("[ Yes ]  [ No ]"));
  }
}

// With `escapeControls`, the raw ESC byte is drawn as the four characters \x1b, and the rest of
// the text is kept.
TEST(TerminalMessageBox, ControlBytesAreEscapedOnATerminal) {
  FrontEndRig rig("", {.escapeControls = true});
  rig.frontEnd.ShowMessageBox(u"OS: 11\x1b[2J.05", u"T", MessageBoxButtons::ok);
  EXPECT_THAT(rig.drawn, HasSubstr("  OS: 11\\x1b[2J.05\n"));
}

// With drawing off, the answer is still read from the input and the box is still recorded; only
// the output is suppressed.
TEST(TerminalMessageBox, NothingIsWrittenWhenDrawingIsOff) {
  FrontEndRig rig("no\n", {.draw = false});
  EXPECT_EQ(rig.frontEnd.ShowMessageBox(u"Continue?", u"T", MessageBoxButtons::yesNo), kIdNo);
  EXPECT_EQ(rig.drawn, "");
  EXPECT_EQ(rig.frontEnd.MessageBoxes().size(), 1u);
}

// The dialog on a simulated device, driven through the front end.
struct DialogRun {
  std::string drawn;
  DialogRecord record;
  std::optional<std::string> limitMessage;  // the input limit that closed the dialog
  bool inputLeft = false;                   // some input was not read
};

// Builds the updater context over the simulated device's card and root folders, then runs dialog
// 101 through a rig. It checks that the recorded dialog carries the same result `RunConfirmDialog`
// returned.
DialogRun RunDialog(const updater_testing::TestDevice& device, const std::string& input, TerminalDrawing drawing = {}) {
  platform::PosixDeviceFileSystem files(device.CardFolder(), device.RootFolder());
  platform::RecordingDebugOutput debug;
  platform::FixedSharedArgs sharedArgs;
  FirmLoaderState state;
  FirmLoaderContext ctx{state, files, debug, sharedArgs, nullptr};
  ConfirmDialog dialog(ctx, u"FirmLoader(v.1.8.0)");
  FrontEndRig rig(input, drawing);
  const int result = rig.frontEnd.RunConfirmDialog(dialog);
  EXPECT_TRUE(rig.frontEnd.Dialog());
  EXPECT_EQ(rig.frontEnd.Dialog()->result, result);
  // For a string stream, `in_avail()` counts the characters not yet consumed, so `inputLeft` is
  // true when reading stopped before the end.
  return DialogRun{rig.drawn, *rig.frontEnd.Dialog(), rig.frontEnd.InputLimitMessage(), rig.in.rdbuf()->in_avail() > 0};
}

TEST(TerminalDialog, DrawsTheOfferAndTurnsLinesIntoMessages) {
  updater_testing::TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  // Trace: "bogus" is unknown and "yes" finds no question. "ok" shows the question and "no"
  // declines it, the blank line is no action, and "close" ends with 0. The final "ok" is never
  // read.
  const DialogRun run = RunDialog(device, "bogus\nyes\nok\nno\n\nclose\nok\n");
  // The box is 64 columns wide, a 62-dash rule between two '+'. The title row fills it as 2 + 19
  // ("FirmLoader(v.1.8.0)") + 37 spaces + 6 ("[OK] |").
  const std::string rule = "+" + std::string(62, '-') + "+\n";
  EXPECT_THAT(run.drawn, HasSubstr(rule + "| FirmLoader(v.1.8.0)" + std::string(37, ' ') + "[OK] |\n" + rule +
                                   "| Do you want to update to new image now?" + std::string(21, ' ') + " |\n"));
  EXPECT_THAT(run.drawn, HasSubstr("| New image information"));
  EXPECT_THAT(run.drawn, HasSubstr("|   SBOOT: 11.05.C2 ( May 14 2014 )"));
  EXPECT_THAT(run.drawn, HasSubstr("| Current image information"));
  EXPECT_THAT(run.drawn, HasSubstr("|   OS: No information"));
  EXPECT_THAT(run.drawn, HasSubstr("Caption OK button: present"));
  EXPECT_THAT(run.drawn, HasSubstr("> bogus: unknown action (ok, yes, no, close)\n"));
  EXPECT_THAT(run.drawn, HasSubstr("> yes: no question is shown\n"));
  EXPECT_THAT(run.drawn, HasSubstr("> no\n(the dialog stays open)\n> close\nDialog ended with result 0\n"));
  EXPECT_EQ(run.record.result, 0);
  EXPECT_TRUE(run.record.captionOk);
  EXPECT_EQ(run.record.status, u"Do you want to update to new image now?");
  // The record keeps the info texts with "\r\n" line ends, while the drawing shows each line
  // separately under "|   ".
  EXPECT_EQ(run.record.newInfo,
            u"SBOOT: 11.05.C2 ( May 14 2014 )\r\nEBOOT: 11.05.C2 ( May 14 2014 )\r\nOS: 11.05.C2 ( May 14 2014 )\r\n");
  EXPECT_EQ(run.record.currentInfo, u"SBOOT: No information\r\nEBOOT: No information\r\nOS: No information\r\n");
}

// With no package on the card there is no offer, so "ok" changes nothing, and the end of input
// closes with result 0.
TEST(TerminalDialog, WithoutAnOfferOkDoesNothingAndTheEndOfInputCloses) {
  updater_testing::TestDevice device;
  const DialogRun run = RunDialog(device, "ok\n");
  EXPECT_THAT(run.drawn, Not(HasSubstr("[OK]")));
  EXPECT_THAT(run.drawn, HasSubstr("| Cannot find image file!"));
  EXPECT_THAT(run.drawn, HasSubstr("|   SBOOT: Not found"));
  EXPECT_THAT(run.drawn, HasSubstr("Caption OK button: absent"));
  EXPECT_THAT(run.drawn, HasSubstr("> ok\n(no caption OK button: nothing happens)\n> (end of input) close\n"
                                   "Dialog ended with result 0\n"));
  EXPECT_FALSE(run.record.captionOk);
  EXPECT_EQ(run.record.status, u"Cannot find image file!");
}

// Returns an empty string when `times` is zero or negative.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Input that never ends, or never makes sense, is read only so far: the dialog is closed as
// by "close" with a message, and the rest of the input stays unread.
TEST(TerminalDialog, InputLimitsCloseTheDialog) {
  const std::string idle = "> 10 actions in a row changed nothing: close\n";
  // 4194304 is `kMaxInputBytes`, 4 * 1024 * 1024.
  const std::string bytes = "> 4194304 bytes of input read: close\n";
  struct Case {
    const char* what;
    bool offer;
    std::string input;
    std::string message;
  };
  // Alternating "ok" and "no" changes state each time, so the idle count never reaches 10, and
  // only the 1000-action limit ends the 4000 lines. Blank lines and zeros without a line end count
  // as no action at all, so only the byte limit stops them. In the last case, "ok\n" puts the
  // input 3 bytes over the limit, which is met before the 'y' line ends.
  const Case cases[] = {
      {"unknown words", false, Repeat("garbage\n", 100), idle},
      {"answers without a question", false, Repeat("yes\n", 100), idle},
      {"ok without an offer", false, Repeat("ok\n", 100), idle},
      {"over-long lines", false, Repeat(std::string(kMaxActionLength + 1, 'x') + "\n", 100), idle},
      {"unknown answers to the question", true, "ok\n" + Repeat("maybe\n", 100), idle},
      {"offering and declining for ever", true, Repeat("ok\nno\n", 2000), "> 1000 actions read: close\n"},
      {"blank lines for ever", true, std::string(kMaxInputBytes + 100, '\n'), bytes},
      {"zeros without a line end", false, std::string(kMaxInputBytes + 100, '\0'), bytes},
      {"a question answered by an endless line", true, "ok\n" + std::string(kMaxInputBytes, 'y'), bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    updater_testing::TestDevice device;
    if (c.offer) device.AddPackageToCard("TZ480.PFU");
    const DialogRun run = RunDialog(device, c.input);
    EXPECT_EQ(run.record.result, 0);
    EXPECT_THAT(run.drawn, HasSubstr(c.message + "Dialog ended with result 0\n"));
    EXPECT_TRUE(run.limitMessage);
    // Each input runs past the point where its limit stops reading; for example, 100 "garbage"
    // lines are closed after 10.
    EXPECT_TRUE(run.inputLeft);  // the rest is not read
  }
}

// An over-long line is one unknown action: neither its start nor its tail is taken.
TEST(TerminalDialog, OverLongLineIsOneUnknownActionToItsEnd) {
  struct Case {
    const char* what;
    std::string input;
    std::string drawn;  // what the line gives
  };
  // "ok" plus 4096 spaces is 4098 bytes and is refused whole, although trimming would have left
  // "ok". A line of 4096 'x' followed by "yes" is not taken as an answer, so the end of input
  // answers No. The 204800-byte line is discarded up to its newline, and the following "close" is
  // read normally.
  const Case cases[] = {
      {"an action at its start", "ok" + std::string(kMaxActionLength, ' ') + "\nclose\n",
       "> (line too long): unknown action (ok, yes, no, close)\n> close\n"},
      {"an answer in its tail", "ok\n" + std::string(kMaxActionLength, 'x') + "yes\n",
       "> (line too long): answer yes or no\n"},
      {"an action after many times its length", std::string(50 * kMaxActionLength, 'x') + "ok\nclose\n",
       "> (line too long): unknown action (ok, yes, no, close)\n> close\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    updater_testing::TestDevice device;
    device.AddPackageToCard("TZ480.PFU");
    const DialogRun run = RunDialog(device, c.input);
    EXPECT_THAT(run.drawn, HasSubstr(c.drawn));
    EXPECT_EQ(run.record.result, 0);
    // At most two idle actions come in a row here, far below every limit.
    EXPECT_FALSE(run.limitMessage);
  }
  // A line of exactly the length is still an action.
  updater_testing::TestDevice device;
  // "close" plus 4091 spaces is exactly 4096 bytes, equal to `kMaxActionLength`, so the line is
  // still trimmed and read as "close".
  const DialogRun longest = RunDialog(device, "close" + std::string(kMaxActionLength - 5, ' ') + "\n");
  EXPECT_THAT(longest.drawn, HasSubstr("> close\n"));
}

// Blank lines are no action: however many come, an offered update can still be accepted.
TEST(TerminalDialog, BlankLinesAreNoAction) {
  updater_testing::TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  // Lines holding only spaces, a tab or "\r" trim to blank. Each block is 10 + 3 + 100 = 113 blank
  // lines, 226 in all, far more than `kMaxIdleActions`, yet no limit is hit and "yes" accepts the
  // update (result 1).
  const std::string blanks = std::string(10, '\n') + "  \n\t\n\r\n" + std::string(100, '\n');
  const DialogRun run = RunDialog(device, blanks + "ok\n" + blanks + "yes\n");
  EXPECT_EQ(run.record.result, 1);
  EXPECT_FALSE(run.limitMessage);
  EXPECT_THAT(run.drawn, Not(HasSubstr("answer yes or no")));
}

// On a terminal the front end says which actions it reads before it reads the first.
TEST(TerminalDialog, OnATerminalTheActionsAreNamedBeforeTheFirstIsRead) {
  updater_testing::TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  // The prompt follows the state: before the question it names ok and close, and while the
  // question is shown it asks for yes or no.
  const DialogRun prompted = RunDialog(device, "ok\nyes\n", {.promptActions = true});
  EXPECT_EQ(prompted.record.result, 1);
  EXPECT_THAT(prompted.drawn, HasSubstr("Type one action per line and press Enter: ok, close (the end of input "
                                        "closes the dialog):\n> ok\n"));
  EXPECT_THAT(prompted.drawn, HasSubstr("Type yes or no and press Enter (the end of input answers no):\n> yes\n"));
  // With the default drawing, `promptActions` is false, so no prompt text appears.
  EXPECT_THAT(RunDialog(device, "ok\nyes\n").drawn, Not(HasSubstr("Type ")));
}

}  // namespace
}  // namespace firmloader
