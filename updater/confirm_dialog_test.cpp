// The confirmation dialog's model: what opening it shows for each scan
// outcome, the caption OK button with the factory-reset question, and closing.
#include "updater/confirm_dialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "platform/device/debug_output.h"
#include "platform/device/device_file_system_posix.h"
#include "testing/test_device.h"
#include "updater/dialog_contents.h"

namespace firmloader {
namespace {

using updater_testing::FullPackage;
using updater_testing::TestDevice;

// Expected as the caption of both the dialog and the factory-reset box.
constexpr std::u16string_view kTitle = u"FirmLoader(v.1.8.0)";

struct ShownBox {
  std::u16string text;
  std::u16string caption;
  MessageBoxButtons buttons;
};

// Counts "\r\n" pairs, so a last line without one is not counted; stepping by 2 keeps a match from
// being counted twice.
std::size_t LineCount(const std::u16string& text) {
  std::size_t n = 0;
  for (std::size_t pos = text.find(u"\r\n"); pos != std::u16string::npos; pos = text.find(u"\r\n", pos + 2)) ++n;
  return n;
}

// A dialog on a simulated device in a temporary folder; message boxes answer from a queue (No when empty).
struct DialogRig {
  // files is built from the device's card and root folders; the window's box callback records each
  // box and answers from the queue.
  DialogRig()
      : files(device.CardFolder(), device.RootFolder()),
        window([this](std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) {
          shown.push_back(ShownBox{std::u16string(text), std::u16string(caption), buttons});
          // An empty queue answers No, so a box nobody planned for never confirms the reset.
          const int answer = answers.empty() ? kIdNo : answers.front();
          if (!answers.empty()) answers.pop_front();
          return answer;
        }) {}

  void Open() { EXPECT_EQ(dialog.Procedure(window, kWmInitDialog, 0, 0), 0); }

  TestDevice device;
  platform::PosixDeviceFileSystem files;
  platform::RecordingDebugOutput debug;
  platform::FixedSharedArgs sharedArgs;
  FirmLoaderState state;
  // Members initialise in declaration order, so device, state, files, debug and sharedArgs exist
  // before ctx refers to them, and ctx exists before the dialog.
  FirmLoaderContext ctx{state, files, debug, sharedArgs, nullptr};
  ConfirmDialog dialog{ctx, kTitle};
  std::deque<int> answers;
  std::vector<ShownBox> shown;
  DialogContents window;
};

struct OpeningCase {
  const char* what;
  std::function<void(DialogRig&)> prepare;
  ScanOutcome outcome;
  std::u16string status;
};

TEST(ConfirmDialogOpening, StatusLineAndCaptionOkFollowTheScanOutcome) {
  // A block with OS suffix "C1"; on a device with sharedArgs.newLcdPanel = 1, the cases below
  // expect the "requires 11.05 C2 or later" text.
  fwtool::BlockFields c1;  // 11.05 C1: refused on a device with the new display panel
  c1.osSuffix = "C1";
  const auto image = [](fwtool::ImageType type, const fwtool::BlockFields& block = {}) {
    return updater_testing::Image(type, block);
  };
  // The panel refusal comes as ERR_FILE_NOTFOUND and as ERR_FILE_COMBINATION, each with the scan's
  // own ErrorText in place of the fixed status text. Two SBOOT and two NK images give a different
  // multiple-files text from two packages.
  const OpeningCase cases[] = {
      {"one installable package", [](DialogRig& t) { t.device.AddPackageToCard("TZ480.PFU"); }, ERR_NONE,
       std::u16string(kStatusTemplateText)},
      {"nothing on the card", [](DialogRig&) {}, ERR_FILE_NOTFOUND, u"Cannot find image file!"},
      {"package refused for the display panel",
       [&](DialogRig& t) {
         t.sharedArgs.newLcdPanel = 1;
         t.device.AddPackageToCard("TZ480.PFU", FullPackage(c1));
       },
       ERR_FILE_NOTFOUND, u"Device with new LCD, requires 11.05 C2 or later"},
      {"two packages",
       [](DialogRig& t) {
         t.device.AddPackageToCard("TZ1.PFU");
         t.device.AddPackageToCard("TZ2.PFU");
       },
       ERR_FILE_MULTICOPYES, u"Error: Multiple 'TZ480' image files are not allowed!"},
      {"two SBOOT and two NK images",
       [&](DialogRig& t) {
         t.device.AddImageToCard("SBOOT1.OUT", image(fwtool::ImageType::sboot));
         t.device.AddImageToCard("SBOOT2.OUT", image(fwtool::ImageType::sboot));
         t.device.AddImageToCard("NK1.OUT", image(fwtool::ImageType::nk));
         t.device.AddImageToCard("NK2.OUT", image(fwtool::ImageType::nk));
       },
       ERR_FILE_MULTICOPYES, u"Error: multiple SBOOT,NK image files are not allowed!"},
      {"SBOOT and NK without EBOOT",
       [&](DialogRig& t) {
         t.device.AddImageToCard("SBOOT.OUT", image(fwtool::ImageType::sboot));
         t.device.AddImageToCard("NK.OUT", image(fwtool::ImageType::nk));
       },
       ERR_FILE_COMBINATION, u"Problem with new image!\nSee below.."},
      {"panel message replaces the combination text",
       [&](DialogRig& t) {
         t.sharedArgs.newLcdPanel = 1;
         t.device.AddImageToCard("SBOOT.OUT", image(fwtool::ImageType::sboot));
         t.device.AddImageToCard("EBOOT.OUT", image(fwtool::ImageType::eboot, c1));
         t.device.AddImageToCard("NK.OUT", image(fwtool::ImageType::nk));
       },
       ERR_FILE_COMBINATION, u"Device with new LCD, requires 11.05 C2 or later"},
  };
  for (const OpeningCase& c : cases) {
    SCOPED_TRACE(c.what);
    DialogRig t;
    c.prepare(t);
    // Set before opening; each expected status shows that opening cleared this text first.
    SetWideText(t.state.ErrorText, u"stale text of an earlier run");  // opening empties it
    t.Open();

    EXPECT_EQ(t.dialog.ScanResult(), c.outcome);
    EXPECT_EQ(t.window.Caption(), kTitle);
    EXPECT_EQ(t.window.ItemText(kStatusTextId), c.status);
    const bool offered = c.outcome == ERR_NONE;
    EXPECT_EQ(t.dialog.UpdateOffered(), offered ? 1u : 0u);
    // Without an offer the extended style is never set and stays 0.
    EXPECT_EQ(t.window.ExtendedStyle(), offered ? kWsExCaptionOkBtn : 0u);
    // Both boxes get their three lines whatever the outcome; then the dialog comes to the front.
    EXPECT_EQ(LineCount(t.window.ItemText(kCurrentInfoBoxId)), 3u);
    EXPECT_EQ(LineCount(t.window.ItemText(kNewInfoBoxId)), 3u);
    EXPECT_EQ(t.window.BroughtToFront(), 1);
    // Opening never ends the dialog.
    EXPECT_FALSE(t.window.Result());
  }
}

TEST(ConfirmDialog, OkAsksTheFactoryResetQuestionAndYesEndsWithOne) {
  DialogRig r;
  r.device.AddPackageToCard("TZ480.PFU");
  r.Open();
  ASSERT_EQ(r.dialog.UpdateOffered(), 1u);

  // OK, then No: the dialog stays open and keeps offering.
  r.answers = {kIdNo, kIdYes};
  EXPECT_EQ(r.dialog.Procedure(r.window, kWmCommand, kIdOk, 0), 0);
  ASSERT_EQ(r.shown.size(), 1u);
  EXPECT_EQ(r.shown[0].text, kFactoryResetQuestion);
  EXPECT_EQ(r.shown[0].caption, kTitle);
  EXPECT_EQ(r.shown[0].buttons, MessageBoxButtons::yesNo);
  EXPECT_FALSE(r.window.Result());
  EXPECT_EQ(r.dialog.UpdateOffered(), 1u);

  // OK (the notification code in the high word is not looked at), then Yes.
  EXPECT_EQ(r.dialog.Procedure(r.window, kWmCommand, 0x00010000u | kIdOk, 0), 0);
  EXPECT_EQ(r.shown.size(), 2u);
  EXPECT_EQ(r.window.Result(), 1);
}

TEST(ConfirmDialog, CommandsOtherThanOkAndOkWithoutAnOfferAreIgnored) {
  DialogRig offering;
  offering.device.AddPackageToCard("TZ480.PFU");
  offering.Open();
  offering.answers = {kIdYes, kIdYes};
  // Yes answers are queued, yet no box is shown, because only id 1 (kIdOk) asks the question.
  offering.dialog.Procedure(offering.window, kWmCommand, 2, 0);        // IDCANCEL
  offering.dialog.Procedure(offering.window, kWmCommand, 0x10002, 0);  // id 2 with a notification code
  EXPECT_TRUE(offering.shown.empty());
  EXPECT_FALSE(offering.window.Result());

  // ErrorText and status come from a failed scan here, so updateOffered_ is 0 and OK is ignored.
  DialogRig informing;  // nothing on the card: nothing offered, so OK (say from the keyboard) does nothing
  informing.Open();
  informing.answers = {kIdYes};
  informing.dialog.Procedure(informing.window, kWmCommand, kIdOk, 0);
  EXPECT_TRUE(informing.shown.empty());
  EXPECT_FALSE(informing.window.Result());
}

TEST(ConfirmDialog, CloseEndsWithTheLow16BitsOfItsParameter) {
  // 0x12345 ends with 0x2345: only the low 16 bits become the result.
  const std::pair<std::uintptr_t, int> cases[] = {{0, 0}, {1, 1}, {0x12345, 0x2345}};
  for (const auto& [wParam, result] : cases) {
    SCOPED_TRACE(wParam);
    DialogRig r;
    r.device.AddPackageToCard("TZ480.PFU");
    r.Open();
    EXPECT_EQ(r.dialog.Procedure(r.window, kWmClose, wParam, 0), 0);
    EXPECT_EQ(r.window.Result(), result);
  }
}

TEST(ConfirmDialog, OtherMessagesAreNotHandled) {
  DialogRig r;
  r.Open();
  const std::u16string status = r.window.ItemText(kStatusTextId);
  // 0x0200 falls through to the default case, which returns 0 and changes no text, result or box.
  EXPECT_EQ(r.dialog.Procedure(r.window, 0x0200 /* a mouse move */, 0, 0), 0);
  EXPECT_EQ(r.window.ItemText(kStatusTextId), status);
  EXPECT_FALSE(r.window.Result());
  EXPECT_TRUE(r.shown.empty());
}

TEST(StatusTextFor, FixedTextsStandInForAnEmptyErrorText) {
  // ERR_NONE and ERR_FILE_NONAME give nullopt even when error text is present, so the template
  // question stays.
  EXPECT_EQ(StatusTextFor(ERR_NONE, u"x"), std::nullopt);
  EXPECT_EQ(StatusTextFor(ERR_FILE_NONAME, u"x"), std::nullopt);
  EXPECT_EQ(StatusTextFor(ERR_FILE_NOTFOUND, u""), u"Cannot find image file!");
  EXPECT_EQ(StatusTextFor(ERR_FILE_NOTFOUND, u"panel"), u"panel");
  EXPECT_EQ(StatusTextFor(ERR_FILE_COMBINATION, u""), u"Problem with new image!\nSee below..");
  EXPECT_EQ(StatusTextFor(ERR_FILE_COMBINATION, u"panel"), u"panel");
  // For multiple copies the given text is shown as it is, with no fixed fallback.
  EXPECT_EQ(StatusTextFor(ERR_FILE_MULTICOPYES, u"multiple"), u"multiple");
}

}  // namespace
}  // namespace firmloader
