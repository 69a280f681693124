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

struct FrontEndRig {
  explicit FrontEndRig(const std::string& input, bool draw = true) : in(input), frontEnd(in, out, draw) {}
  std::istringstream in;
  std::ostringstream out;
  TerminalFrontEnd frontEnd;
};

TEST(TerminalMessageBox, OkBoxIsAcknowledgedWithoutReadingInput) {
  FrontEndRig rig("yes\n");
  EXPECT_EQ(rig.frontEnd.ShowMessageBox(u"Could Not Find Image File!", u"FirmLoader(v.1.8.0)", MessageBoxButtons::ok),
            kIdOk);
  EXPECT_EQ(rig.out.str(),
            "\n[ Message box: FirmLoader(v.1.8.0) ]\n"
            "  Could Not Find Image File!\n"
            "  [ OK ]\n"
            "> ok (acknowledged)\n");
  std::string rest;
  EXPECT_TRUE(std::getline(rig.in, rest));  // the input was left for the dialog
  EXPECT_EQ(rest, "yes");
  ASSERT_EQ(rig.frontEnd.MessageBoxes().size(), 1u);
  EXPECT_EQ(rig.frontEnd.MessageBoxes()[0].answer, kIdOk);
}

TEST(TerminalMessageBox, MultiLineTextIsDrawnLineByLine) {
  FrontEndRig rig("");
  rig.frontEnd.ShowMessageBox(u"Image combination failed!\nPlease Consult User Guide.", u"T", MessageBoxButtons::ok);
  EXPECT_THAT(rig.out.str(), HasSubstr("  Image combination failed!\n  Please Consult User Guide.\n"));
}

TEST(TerminalMessageBox, QuestionTakesTheFirstYesOrNoAndTheEndOfInputAnswersNo) {
  struct Case {
    const char* input;
    int answer;
  };
  const Case cases[] = {{"yes\n", kIdYes}, {"no\n", kIdNo},   {"  yes  \n", kIdYes}, {"\nmaybe\nok\nyes\n", kIdYes},
                        {"", kIdNo},       {"close\n", kIdNo}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    FrontEndRig rig(c.input);
    EXPECT_EQ(rig.frontEnd.ShowMessageBox(u"Continue?", u"T", MessageBoxButtons::yesNo), c.answer);
    EXPECT_THAT(rig.out.str(), HasSubstr("[ Yes ]  [ No ]"));
  }
}

TEST(TerminalMessageBox, ControlBytesAreEscapedOnATerminal) {
  std::istringstream in;
  std::ostringstream out;
  TerminalFrontEnd frontEnd(in, out, /*draw=*/true, /*escapeControls=*/true);
  frontEnd.ShowMessageBox(u"OS: 11\x1b[2J.05", u"T", MessageBoxButtons::ok);
  EXPECT_THAT(out.str(), HasSubstr("  OS: 11\\x1b[2J.05\n"));
}

TEST(TerminalMessageBox, NothingIsWrittenWhenDrawingIsOff) {
  FrontEndRig rig("no\n", /*draw=*/false);
  EXPECT_EQ(rig.frontEnd.ShowMessageBox(u"Continue?", u"T", MessageBoxButtons::yesNo), kIdNo);
  EXPECT_EQ(rig.out.str(), "");
  EXPECT_EQ(rig.frontEnd.MessageBoxes().size(), 1u);
}

// The dialog on a simulated device, driven through the front end.
struct DialogRun {
  std::string drawn;
  DialogRecord record;
  std::optional<std::string> limitMessage;  // the input limit that closed the dialog
  bool inputLeft = false;                   // some input was not read
};

DialogRun RunDialog(const updater_testing::TestDevice& device, const std::string& input) {
  platform::PosixDeviceFileSystem files(device.CardFolder(), device.RootFolder());
  platform::RecordingDebugOutput debug;
  platform::FixedSharedArgs sharedArgs;
  FirmLoaderState state;
  FirmLoaderContext ctx{state, files, debug, sharedArgs, nullptr};
  ConfirmDialog dialog(ctx, u"FirmLoader(v.1.8.0)");
  FrontEndRig rig(input);
  const int result = rig.frontEnd.RunConfirmDialog(dialog);
  EXPECT_TRUE(rig.frontEnd.Dialog());
  EXPECT_EQ(rig.frontEnd.Dialog()->result, result);
  return DialogRun{rig.out.str(), *rig.frontEnd.Dialog(), rig.frontEnd.InputLimitMessage(),
                   rig.in.rdbuf()->in_avail() > 0};
}

TEST(TerminalDialog, DrawsTheOfferAndTurnsLinesIntoMessages) {
  updater_testing::TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  const DialogRun run = RunDialog(device, "bogus\nyes\nok\nno\n\nclose\nok\n");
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
  EXPECT_EQ(run.record.newInfo,
            u"SBOOT: 11.05.C2 ( May 14 2014 )\r\nEBOOT: 11.05.C2 ( May 14 2014 )\r\nOS: 11.05.C2 ( May 14 2014 )\r\n");
  EXPECT_EQ(run.record.currentInfo, u"SBOOT: No information\r\nEBOOT: No information\r\nOS: No information\r\n");
}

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

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Input that never ends, or never makes sense, is read only so far: the dialog is closed as
// by "close" with a message, and the rest of the input stays unread.
TEST(TerminalDialog, InputLimitsCloseTheDialog) {
  const std::string idle = "> 10 actions in a row changed nothing: close\n";
  struct Case {
    const char* what;
    bool offer;
    std::string input;
    std::string message;
  };
  const Case cases[] = {
      {"unknown words", false, Repeat("garbage\n", 100), idle},
      {"blank lines", false, std::string(100, '\n'), idle},
      {"answers without a question", false, Repeat("yes\n", 100), idle},
      {"ok without an offer", false, Repeat("ok\n", 100), idle},
      {"zeros without a line end", false, std::string(100 * kMaxActionLength, '\0'), idle},
      {"unknown answers to the question", true, "ok\n" + Repeat("maybe\n", 100), idle},
      {"offering and declining for ever", true, Repeat("ok\nno\n", 2000), "> 1000 actions read: close\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    updater_testing::TestDevice device;
    if (c.offer) device.AddPackageToCard("TZ480.PFU");
    const DialogRun run = RunDialog(device, c.input);
    EXPECT_EQ(run.record.result, 0);
    EXPECT_THAT(run.drawn, HasSubstr(c.message + "Dialog ended with result 0\n"));
    EXPECT_TRUE(run.limitMessage);
    EXPECT_TRUE(run.inputLeft);  // the rest is not read
  }
}

TEST(TerminalDialog, OverLongLineIsAnUnknownAction) {
  updater_testing::TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  const DialogRun run = RunDialog(device, "ok" + std::string(kMaxActionLength, ' ') + "\nclose\n");
  EXPECT_THAT(run.drawn, HasSubstr("> (line too long): unknown action (ok, yes, no, close)\n"));
  EXPECT_THAT(run.drawn, Not(HasSubstr("[ Yes ]")));  // the "ok" at its start is not taken
}

}  // namespace
}  // namespace firmloader
