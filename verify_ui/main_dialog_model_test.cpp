/*
 * Tests MainDialogModel and its free helpers through RecordingControls, which turns each control
 * call into a string so that a test can compare the whole call sequence in order. The start-up
 * tests fill an in-memory folder with names and call InitControls. They then check the mode flags
 * left in AuditorState and the check and disable calls. The ShowResult tests pass in a
 * verification run that records its directory, writes one field, and then returns a result or
 * throws. Further tests cover the about-command mask, where the minimised icon is placed and the
 * text colour lookup.
 */
#include "verify_ui/main_dialog_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/file.h"
#include "platform/memory/memory_files.h"

namespace auditor {

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Records every call the model makes on the dialog's controls, in order.
class RecordingControls : public DialogControls {
 public:
  // Each entry reads like "text 1000 'computed'"; the quotes make a cleared field show up as '' in
  // expectations.
  void SetControlText(int id, const std::string& text) override {
    calls.push_back("text " + std::to_string(id) + " '" + text + "'");
  }
  void SetChecked(int id) override { calls.push_back("check " + std::to_string(id)); }
  void DisableControl(int id) override { calls.push_back("disable " + std::to_string(id)); }

  std::vector<std::string> calls;
};

// Builds the expected "disable N" entries in the order given, which must match the order of the
// model's disable calls.
std::vector<std::string> Disables(std::initializer_list<int> ids) {
  std::vector<std::string> out;
  for (const int id : ids) {
    out.push_back("disable " + std::to_string(id));
  }
  return out;
}

// One start-up scenario: names added to the folder as regular files or as folders, the flags
// expected afterwards, and the full expected call list.
struct StartupCase {
  const char* what;
  std::vector<std::string> files;
  std::vector<std::string> folders;
  int verifyMode;
  int iplPresent;
  std::vector<std::string> calls;
};

// a is taken by value so it can be appended to and returned, e.g. Concat({"check 1021"},
// Disables({1020})) gives {"check 1021", "disable 1020"}.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(MainDialogStartupTest, ChecksTheModesRadioButtonAndDisablesTheOtherModesControlsInOrder) {
  // One sequence serves every merged case, because merged mode disables the same controls, 1015
  // and 1016 included, whether or not an IPL name was seen.
  const auto merged = Concat({"check 1021"}, Disables({1020, 1000, 1004, 1001, 1005, 1002, 1006, 1015, 1016}));
  const std::vector<StartupCase> cases = {
      {"package: merged image", {"image.PFU", "NK.out"}, {}, 1, 0, merged},
      {"package and IPL image: merged, IPL passed on", {"IPL.nb0", "tz1.pfu"}, {}, 1, 1, merged},
      {"folder whose name ends in pfu", {}, {"old.pfu"}, 1, 0, merged},
      {"merged .out image", {"QUILLBOX_2.out"}, {}, 1, 0, merged},
      {"separate images with IPL",
       {"ipl_x.out", "NK.out"},
       {},
       0,
       1,
       Concat({"check 1020"}, Disables({1021, 1027, 1028}))},
      {"separate images without IPL",
       {"NK.out", "Ipl.out", "x.Pfu", "QuillBox"},
       {},
       0,
       0,
       Concat({"check 1020"}, Disables({1021, 1027, 1028, 1015, 1016}))},
  };
  // Files, controls and state are rebuilt per case, so no flag or recorded call carries over
  // between scenarios.
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MemoryFiles files;
    files.AddFolder("release");
    for (const std::string& name : c.files) {
      // The contents "x" play no part; only the entry names are scanned.
      files.Add("release", name, platform::MemoryEntryKind::regular, "x");
    }
    for (const std::string& name : c.folders) {
      files.Add("release", name, platform::MemoryEntryKind::folder);
    }
    RecordingControls controls;
    AuditorState state;
    MainDialogModel model(controls, state);
    model.InitControls("release", files);
    EXPECT_EQ(state.verifyMode, c.verifyMode);
    EXPECT_EQ(state.iplPresent, c.iplPresent);
    EXPECT_THAT(controls.calls, ElementsAreArray(c.calls));
  }
}

TEST(MainDialogStartupTest, UnlistableFolderStartsInSeparateModeWithIplFieldsDisabled) {
  platform::MemoryFiles files;
  RecordingControls controls;
  AuditorState state;
  MainDialogModel model(controls, state);
  // "missing" was never added, so the folder cannot be listed; the expected result equals separate
  // mode without IPL, i.e. the defaults.
  model.InitControls("missing", files);
  EXPECT_EQ(state.verifyMode, 0);
  EXPECT_EQ(state.iplPresent, 0);
  EXPECT_THAT(controls.calls, ElementsAreArray(Concat({"check 1020"}, Disables({1021, 1027, 1028, 1015, 1016}))));
}

TEST(MainDialogModelTest, RadioButtonsSetTheMode) {
  struct Case {
    int before;
    int id;
    int after;
  };
  // Clicking 1021 gives mode 1 and 1020 gives mode 0 from either starting mode; 1008 and 1000
  // leave the mode as it was, and no case touches any control.
  for (const Case& c :
       {Case{0, 1021, 1}, Case{1, 1020, 0}, Case{1, 1021, 1}, Case{0, 1020, 0}, Case{1, 1008, 1}, Case{0, 1000, 0}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.before << ", click on " << c.id);
    RecordingControls controls;
    AuditorState state;
    state.verifyMode = c.before;
    MainDialogModel model(controls, state);
    model.OnRadioClicked(c.id);
    EXPECT_EQ(state.verifyMode, c.after);
    EXPECT_TRUE(controls.calls.empty());
  }
}

TEST(MainDialogModelTest, ShowResultEmptiesTheTenFieldsBeforeTheRunAndReturnsTheResultsText) {
  struct Case {
    VerifyResult result;
    const char* text;
  };
  // Both 0 and 14 map to the success text, while 1, 8 and 13 each have their own failure text.
  for (const Case& c : {Case{0, "SUCCES!!!"}, Case{1, "FAIL !!! CHECKSUM FILE IS NOT FOUND"},
                        Case{8, "FAIL !!! KERNEL's CHECKSUM IS DIFFERENCE"},
                        Case{13, "FAIL !!! FIRMLOADER's CHECKSUM IS DIFFERENCE"}, Case{14, "SUCCES!!!"}}) {
    SCOPED_TRACE(c.result);
    RecordingControls controls;
    AuditorState state;
    std::string ranIn;
    // The run must receive the model's own state and the directory passed to OnShowResult; its
    // write goes to the same recording controls, so it lands after the clears.
    MainDialogModel model(controls, state, [&](ControlTexts& dialog, AuditorState& s, const std::string& dir) {
      EXPECT_EQ(&s, &state);
      ranIn = dir;
      dialog.SetControlText(ids::KernelUpper, "computed");
      return c.result;
    });
    EXPECT_EQ(model.OnShowResult("C:\\release"), c.text);
    EXPECT_EQ(ranIn, "C:\\release");
    // Ten clears in this fixed order come first, then the run's single write, which shows the
    // fields are emptied before the run and not after.
    EXPECT_THAT(controls.calls, ElementsAre("text 1003 ''", "text 1000 ''", "text 1002 ''", "text 1001 ''",
                                            "text 1027 ''", "text 1007 ''", "text 1004 ''", "text 1006 ''",
                                            "text 1005 ''", "text 1028 ''", "text 1000 'computed'"));
  }
}

TEST(MainDialogModelTest, ShowResultLetsAFailedDigestThroughAfterTheRunsWrites) {
  RecordingControls controls;
  AuditorState state;
  // The explicit return type is needed because a lambda that only throws would otherwise be
  // deduced as returning void.
  MainDialogModel model(controls, state, [](ControlTexts& dialog, AuditorState&, const std::string&) -> VerifyResult {
    dialog.SetControlText(ids::EbootUpper, "eb");
    throw platform::CFileException(platform::CFileException::accessDenied, 5, "C:\\release\\NK.out");
  });
  EXPECT_THROW(model.OnShowResult("C:\\release"), platform::CFileException);
  // Exactly the clears plus the one write: the exception leaves OnShowResult with no further
  // control calls.
  ASSERT_EQ(controls.calls.size(), kFieldsClearedByShowResult.size() + 1);
  EXPECT_EQ(controls.calls.back(), "text 1001 'eb'");
}

TEST(MainDialogModelTest, AboutCommandIsEveryValueWhoseBitsUnderFFF0Equal16) {
  struct Case {
    std::uintptr_t command;
    bool about;
  };
  // The test masks with 0xFFF0, e.g. 31 & 0xFFF0 = 16 and 0x10010 & 0xFFF0 = 0x0010 give true,
  // while 32 & 0xFFF0 = 32 gives false.
  for (const Case& c : {Case{16, true}, Case{17, true}, Case{31, true}, Case{0x10010, true}, Case{15, false},
                        Case{32, false}, Case{0, false}, Case{0xF060, false}, Case{0xF010, false}}) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(IsAboutCommand(c.command), c.about);
  }
}

TEST(MainDialogModelTest, MinimisedIconIsCentredWithTruncatingDivision) {
  struct Case {
    int clientW, clientH, iconW, iconH, x, y;
  };
  // The expected values fit (client - icon + 1) / 2 with truncation toward zero, e.g. (35-32+1)/2
  // = 2, (36-32+1)/2 = 2, and (10-32+1)/2 = -21/2 = -10.
  for (const Case& c : {Case{35, 35, 32, 32, 2, 2}, Case{32, 32, 32, 32, 0, 0}, Case{36, 37, 32, 32, 2, 3},
                        Case{160, 24, 32, 16, 64, 4}, Case{10, 20, 32, 32, -10, -5}, Case{0, 0, 16, 16, -7, -7}}) {
    SCOPED_TRACE(testing::Message() << c.clientW << "x" << c.clientH << " icon " << c.iconW << "x" << c.iconH);
    const IconPosition p = MinimisedIconPosition(c.clientW, c.clientH, c.iconW, c.iconH);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

TEST(MainDialogModelTest, OnlyTheShowResultButtonGetsRedText) {
  // Only 1008 yields a colour, 0x000000FF; every other id, including negative and zero, yields
  // nullopt.
  EXPECT_EQ(TextColourFor(1008), std::optional<std::uint32_t>(0x000000FF));
  for (const int id : {1000, 1003, 1011, 1020, 1021, 1028, -1, 0, 1, 2}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(TextColourFor(id), std::nullopt);
  }
}

}  // namespace

}  // namespace auditor
