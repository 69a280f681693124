// Image_Auditor's main dialog driven through its windows: start-up states,
// "Show result", the About box, failed digests and the ways to end it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui_auditor/auditor_process.h"
#include "tests/ui_auditor/options.h"
#include "tests/ui_auditor/release_folder.h"

namespace ui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// The twelve result fields: upper and lower of FIRMLOADER, KERNEL(NK), EBOOT, SBOOT, IPL, Merged image.
constexpr int kResultFields[] = {1003, 1007, 1000, 1004, 1001, 1005, 1002, 1006, 1015, 1016, 1027, 1028};
// Ids of the "Show result" button, of the group box whose caption names the updater, and of the
// system command used to open the About box.
constexpr int kShowResult = 1008;
constexpr int kUpdaterGroup = 1011;
constexpr int kSysAbout = 16;

// A folder for the running test, named after it.
std::string TestFolderPath(const std::string& suffix = "") {
  // Parameterized tests have a '/' in both the suite and the test name, for example
  // "Folders/StartupTest". Each '/' becomes '_', so each test gets one folder directly under the
  // work folder, such as
  // "Folders_StartupTest.ChecksAndEnablesEveryControlAsTheFolderDemands_package".
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name() + suffix;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return GetOptions().work + "\\" + name;
}

// Checks all twelve result fields: those in expected hold their text, all others are empty.
void ExpectFields(const AuditorProcess& app, const std::map<int, std::string>& expected) {
  // Goes through all twelve ids, not only the expected ones, so stray text in a field that should
  // be empty also fails.
  for (const int id : kResultFields) {
    SCOPED_TRACE(testing::Message() << "field " << id);
    const auto it = expected.find(id);
    EXPECT_EQ(app.ItemText(id), it != expected.end() ? it->second : "");
  }
}

// Waits for the message box a run ends with, checks it and dismisses it.
void ExpectResultBox(const AuditorProcess& app, const std::string& text) {
  // The box the run ends with is the one owned by the main dialog. If none comes within 5 s, the
  // ASSERT returns from this helper only, and the calling test goes on with its later checks.
  HWND box = app.WaitForOwnedBox(app.Dialog());
  ASSERT_NE(box, nullptr) << "no message box owned by the dialog";
  const BoxContents contents = ReadBox(box);
  EXPECT_EQ(contents.caption, "Image_Auditor");
  // Exactly one static text, and no icon. The missing icon tells a result box apart from the error
  // report checked in UnreadableFileTest.
  EXPECT_THAT(contents.texts, ElementsAre(text));
  EXPECT_THAT(contents.buttons, ElementsAre("OK"));
  EXPECT_FALSE(contents.hasIcon);
  // Dismiss waits until the box is gone, so the next step finds the dialog enabled again.
  EXPECT_TRUE(AuditorProcess::Dismiss(box));
}

// Opens the About box through the system command, and returns it. Messages
// posted before it have been handled once it shows.
HWND OpenAbout(const AuditorProcess& app, WPARAM command = kSysAbout) {
  // The command is posted, so it is handled in order with anything posted before it on the
  // program's thread. The box owned by the dialog is then waited for, for up to 5 s.
  PostMessageA(app.Dialog(), WM_SYSCOMMAND, command, 0);
  return app.WaitForOwnedBox(app.Dialog());
}

// ---------------------------------------------------------------------------
// Start-up: which controls are checked and enabled in each of the three cases.

enum class StartMode { Merged, SeparateWithIpl, SeparateWithoutIpl };

// files are all written with the kernel's content, folders are made empty, and mode is the layout
// the program is expected to choose.
struct StartupCase {
  const char* what;
  std::vector<std::string> files;
  std::vector<std::string> folders;
  StartMode mode;
};

// Whether control id should be enabled in mode. The separate-image fields are disabled in the
// merged layout, the merged-image fields are enabled only in it, and the IPL fields are enabled
// only with an IPL image. For example, (1015, Merged) gives false, and (1015, SeparateWithIpl)
// gives true.
bool ExpectedEnabled(int id, StartMode mode) {
  const bool merged = mode == StartMode::Merged;
  switch (id) {
    case 1020:
      return !merged;
    case 1021:
    case 1027:
    case 1028:
      return merged;
    case 1000:
    case 1004:
    case 1001:
    case 1005:
    case 1002:
    case 1006:
      return !merged;
    case 1015:
    case 1016:
      return mode == StartMode::SeparateWithIpl;
    default:
      return true;  // the button, the FIRMLOADER fields, labels and group boxes
  }
}

class StartupTest : public testing::TestWithParam<StartupCase> {};

TEST_P(StartupTest, ChecksAndEnablesEveryControlAsTheFolderDemands) {
  const StartupCase& c = GetParam();
  Folder folder(TestFolderPath());
  for (const std::string& name : c.files) {
    folder.Write(name, kKernel);
  }
  for (const std::string& name : c.folders) {
    folder.MakeDir(name);
  }
  AuditorProcess app(GetOptions().exe, folder.Path());
  ASSERT_NE(app.Dialog(), nullptr) << "the main dialog did not appear";

  int count = 0;
  for (HWND child = GetWindow(app.Dialog(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    ++count;
    // Dialog ids are 16-bit values, so a static's id of 0xFFFF comes back as 65535. The cast turns
    // it into -1, which falls to the default case.
    const int id = static_cast<short>(GetDlgCtrlID(child));
    SCOPED_TRACE(testing::Message() << "control #" << count << " id " << id << " '" << WindowText(child) << "'");
    EXPECT_EQ(IsWindowEnabled(child) != FALSE, ExpectedEnabled(id, c.mode));
  }
  // 33 children in all, so a control that is added or removed fails here even when every enable
  // state matches.
  EXPECT_EQ(count, 33);
  // 1020 is checked in both separate layouts, and 1021 only in the merged one; exactly one of them
  // is checked in every case.
  EXPECT_EQ(app.ItemChecked(1020), c.mode != StartMode::Merged);
  EXPECT_EQ(app.ItemChecked(1021), c.mode == StartMode::Merged);
  // Focus() polls for up to 5 s, because the first focus can be set after the dialog is found.
  EXPECT_EQ(app.Focus(), app.Item(kShowResult)) << "the focus starts on \"Show result\"";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, StartupTest,
    testing::Values(StartupCase{"package", {"image.PFU", "NK.out"}, {}, StartMode::Merged},
                    StartupCase{"package_and_ipl", {"IPL.nb0", "TZ1.PFU"}, {}, StartMode::Merged},
                    StartupCase{"folder_ending_pfu", {"NK.out"}, {"old.pfu"}, StartMode::Merged},
                    StartupCase{"separate_with_ipl", {"ipl_x.out", "NK.out"}, {}, StartMode::SeparateWithIpl},
                    StartupCase{"separate_without_ipl",
                                {"NK.out", "Ipl.out", "x.Pfu", "QuillBox.out"},
                                {},
                                StartMode::SeparateWithoutIpl},
                    StartupCase{"empty", {}, {}, StartMode::SeparateWithoutIpl}),
    [](const testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------------------
// "Show result": the fields, the updater caption and the message box.

struct RunCase {
  const char* what;
  std::vector<std::pair<std::string, Content>> files;
  // The manifest text written to the folder; an empty string means the folder gets no md5cs.txt.
  std::string manifest;  // md5cs.txt; none when empty
  // Field id to expected text; any of the twelve fields not listed here must be empty after the
  // run.
  std::map<int, std::string> fields;
  const char* updaterCaption;
  const char* text;
  bool holdManifest = false;  // keep md5cs.txt open for writing during the run
};

// In a full separate pass both fields of each pair hold the same digest. The first id of a pair
// shows the file's digest and the second the manifest's, as eboot_differs shows: only 1005 takes
// kWrongMd5.
const std::map<int, std::string> kSeparateFields = {
    {1003, kUpdater.md5}, {1007, kUpdater.md5}, {1000, kKernel.md5}, {1004, kKernel.md5}, {1001, kEboot.md5},
    {1005, kEboot.md5},   {1002, kSboot.md5},   {1006, kSboot.md5},  {1015, kIpl.md5},    {1016, kIpl.md5}};

// Works on a copy: it sets key to value and returns the map, leaving the original as it was.
template <class Map, class Key, class Value>
Map With(Map map, const Key& key, const Value& value) {
  map[key] = value;
  return map;
}

std::vector<std::pair<std::string, Content>> Without(std::vector<std::pair<std::string, Content>> files,
                                                     const std::string& name) {
  // Removes every file entry with that name, not just the first.
  std::erase_if(files, [&](const auto& f) { return f.first == name; });
  return files;
}

std::vector<std::pair<std::string, Content>> Plus(std::vector<std::pair<std::string, Content>> files,
                                                  const std::string& name, const Content& content) {
  files.emplace_back(name, content);
  return files;
}

std::map<int, std::string> Without(std::map<int, std::string> fields, int id) {
  fields.erase(id);
  return fields;
}

// Replaces only the first occurrence. from must be present: if it is not, find gives npos and
// replace throws std::out_of_range.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Kept in a function-local static, so ValuesIn reads a vector built once. In
// merged_without_updater, 1003 stays empty while 1007 still shows the manifest's digest, because
// the file is missing.
const std::vector<RunCase>& RunCases() {
  static const std::vector<RunCase> cases = {
      {"separate_pass", SeparateFiles(), SeparateManifest(), kSeparateFields, "FIRMLOADER", "SUCCES!!!"},
      {"merged_pass",
       {{"TZ480.PFU", kPackage}, {"DLFirmLoader.exe", kDownloadUpdater}, {"NK.out", kKernel}},
       Manifest({{"MERGED :", kPackage.md5}, {"DLFirmLoader :", kDownloadUpdater.md5}}),
       {{1027, kPackage.md5}, {1028, kPackage.md5}, {1003, kDownloadUpdater.md5}, {1007, kDownloadUpdater.md5}},
       "DLFIRMLOADER",
       "SUCCES!!!"},
      {"kernel_missing", Without(SeparateFiles(), "NK.out"), SeparateManifest(), Without(kSeparateFields, 1000),
       "FIRMLOADER", "FAIL !!! KERNEL(NK) FILE IS NOT FOUND"},
      {"eboot_differs", SeparateFiles(), Replace(SeparateManifest(), kEboot.md5, kWrongMd5),
       With(kSeparateFields, 1005, kWrongMd5), "FIRMLOADER", "FAIL !!! EBOOT's CHECKSUM IS DIFFERENCE"},
      {"ipl_differs", SeparateFiles(), Replace(SeparateManifest(), kIpl.md5, kWrongMd5),
       With(kSeparateFields, 1016, kWrongMd5), "FIRMLOADER", "FAIL !!! IPL's CHECKSUM IS DIFFERENCE"},
      {"ipl_missing", Plus(Without(SeparateFiles(), "IPL.out"), "IPL_readme.txt", kIpl), SeparateManifest(),
       Without(kSeparateFields, 1015), "FIRMLOADER", "FAIL !!! IPL FILE IS NOT FOUND"},
      {"updater_differs", SeparateFiles(), Replace(SeparateManifest(), kUpdater.md5, kWrongMd5),
       With(kSeparateFields, 1007, kWrongMd5), "FIRMLOADER", "FAIL !!! FIRMLOADER's CHECKSUM IS DIFFERENCE"},
      {"merged_differs",
       {{"TZ480.PFU", kPackage}, {"FirmLoader.exe", kUpdater}},
       Manifest({{"MERGED :", kWrongMd5}, {"FirmLoader :", kUpdater.md5}}),
       {{1027, kPackage.md5}, {1028, kWrongMd5}, {1003, kUpdater.md5}, {1007, kUpdater.md5}},
       "FIRMLOADER",
       "FAIL !!! MERGED's CHECKSUM IS DIFFERENCE"},
      {"merged_without_updater",
       {{"TZ480.PFU", kPackage}},
       Manifest({{"MERGED :", kPackage.md5}, {"FirmLoader :", kUpdater.md5}}),
       {{1027, kPackage.md5}, {1028, kPackage.md5}, {1007, kUpdater.md5}},
       "FIRMLOADER",
       "FAIL !!! FIRMLOADER FILE IS NOT FOUND"},
      {"manifest_held_for_writing",
       {{"EB.out", kEboot}, {"FirmLoader.exe", kUpdater}},
       SeparateManifest(),
       {{1001, kEboot.md5}, {1003, kUpdater.md5}},
       "FIRMLOADER",
       "FAIL !!! CHECKSUM FILE IS NOT FOUND",
       true},
  };
  return cases;
}

class ShowResultTest : public testing::TestWithParam<RunCase> {};

TEST_P(ShowResultTest, FillsTheFieldsAndReportsTheResultInAMessageBox) {
  const RunCase& c = GetParam();
  Folder folder(TestFolderPath());
  for (const auto& [name, content] : c.files) {
    folder.Write(name, content);
  }
  if (!c.manifest.empty()) {
    folder.Write("md5cs.txt", c.manifest);
  }
  // An empty path holds nothing. The ASSERT stops a case whose hold could not be taken, so that
  // case does not run as a different one.
  WriteHold hold(c.holdManifest ? folder.Join("md5cs.txt") : "");
  ASSERT_EQ(hold.Held(), c.holdManifest);

  AuditorProcess app(GetOptions().exe, folder.Path());
  ASSERT_NE(app.Dialog(), nullptr) << "the main dialog did not appear";
  // Before any run the caption is FIRMLOADER; only a run that finds DLFirmLoader.exe is expected
  // to change it.
  EXPECT_EQ(app.ItemText(kUpdaterGroup), "FIRMLOADER");
  // Click posts its message, so the result box it opens does not block the test; ExpectResultBox
  // then waits for that box.
  app.Click(kShowResult);
  ExpectResultBox(app, c.text);
  ExpectFields(app, c.fields);
  EXPECT_EQ(app.ItemText(kUpdaterGroup), c.updaterCaption);
  EXPECT_TRUE(IsWindow(app.Dialog())) << "the dialog stays open";
}

INSTANTIATE_TEST_SUITE_P(Folders, ShowResultTest, testing::ValuesIn(RunCases()),
                         [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.what); });

// A second run empties the ten fields first; the IPL fields keep the first
// run's text when the second run writes nothing there.
TEST(SecondRunTest, EmptiesTheTenFieldsAndKeepsTheIplFields) {
  Folder folder(TestFolderPath());
  for (const auto& [name, content] : SeparateFiles()) {
    folder.Write(name, content);
  }
  folder.Write("md5cs.txt", SeparateManifest());
  AuditorProcess app(GetOptions().exe, folder.Path());
  ASSERT_NE(app.Dialog(), nullptr) << "the main dialog did not appear";
  app.Click(kShowResult);
  ExpectResultBox(app, "SUCCES!!!");
  ExpectFields(app, kSeparateFields);

  // Second run: no manifest, no IPL image, a new kernel and the download updater.
  folder.Remove("md5cs.txt");
  folder.Remove("IPL.out");
  folder.Remove("FirmLoader.exe");
  folder.Write("NK.out", kMergedImage);
  folder.Write("DLFirmLoader.exe", kDownloadUpdater);
  app.Click(kShowResult);
  ExpectResultBox(app, "FAIL !!! KERNEL's CHECKSUM IS DIFFERENCE");
  // With no manifest, all the lower fields except 1016 are empty. 1000 shows the new kernel's
  // digest, and 1015 and 1016 keep the first run's IPL digest.
  ExpectFields(app, {{1003, kDownloadUpdater.md5},
                     {1000, kMergedImage.md5},
                     {1001, kEboot.md5},
                     {1002, kSboot.md5},
                     {1015, kIpl.md5},
                     {1016, kIpl.md5}});
  EXPECT_EQ(app.ItemText(kUpdaterGroup), "DLFIRMLOADER");
}

// ---------------------------------------------------------------------------
// The About box through the system command.

TEST(AboutTest, SystemCommands16To31OpenTheAboutBoxAnd32DoesNot) {
  Folder folder(TestFolderPath());
  AuditorProcess app(GetOptions().exe, folder.Path());
  ASSERT_NE(app.Dialog(), nullptr) << "the main dialog did not appear";

  struct Ending {
    WPARAM command;
    const char* how;
  };
  // Three commands from the range 16 to 31, each closed in a different way. Each way must close
  // the box and enable the main dialog again before the next loop.
  for (const Ending& e : {Ending{16, "OK"}, Ending{31, "Esc"}, Ending{23, "close box"}}) {
    SCOPED_TRACE(testing::Message() << "command " << e.command << ", closed by " << e.how);
    HWND about = OpenAbout(app, e.command);
    ASSERT_NE(about, nullptr) << "no About box";
    const BoxContents contents = ReadBox(about);
    EXPECT_EQ(contents.caption, "About Image_Auditor");
    EXPECT_THAT(contents.texts, ElementsAre("Image_Auditor Version 1.8"));
    EXPECT_THAT(contents.buttons, ElementsAre("OK"));
    EXPECT_TRUE(contents.hasIcon);
    EXPECT_FALSE(IsWindowEnabled(app.Dialog())) << "the About box is modal";
    if (std::string(e.how) == "OK") {
      EXPECT_TRUE(AuditorProcess::Dismiss(about));
    } else if (std::string(e.how) == "Esc") {
      // Escape is posted to the box's OK button, where the box's dialog manager sees it as a typed
      // key.
      AuditorProcess::PressKey(GetDlgItem(about, IDOK), VK_ESCAPE);
    } else {
      PostMessageA(about, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    EXPECT_TRUE(AuditorProcess::WaitForGone(about));
    EXPECT_TRUE(IsWindowEnabled(app.Dialog()));
  }

  // 32 gets the default processing. The About box opened after it shows that
  // it has been handled; it must be the only box.
  PostMessageA(app.Dialog(), WM_SYSCOMMAND, 32, 0);
  // Because messages are handled in order, the About box showing means 32 was handled before it.
  HWND about = OpenAbout(app);
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(AuditorProcess::Dismiss(about));
  // The pause gives any window left over from command 32 time to show up in the list.
  Sleep(200);
  // ElementsAre requires the main dialog to be the program's only dialog window.
  EXPECT_THAT(DialogWindowsOf(app.ProcessId()), ElementsAre(app.Dialog()));
}

// ---------------------------------------------------------------------------
// A recognised file that cannot be opened: the framework's report, no result.

struct UnreadableCase {
  const char* what;
  bool folderNamedNkOut;  // else NK.out is a file this test holds open for writing
};

class UnreadableFileTest : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableFileTest, ReportsTheErrorWithAStopIconAndTheDialogStaysUsable) {
  Folder folder(TestFolderPath());
  folder.Write("EB.out", kEboot);
  folder.Write("SB.out", kSboot);
  folder.Write("FirmLoader.exe", kUpdater);
  folder.Write("md5cs.txt", Manifest({{"Kernel :", kKernel.md5},
                                      {"EBOOT :", kEboot.md5},
                                      {"SBOOT :", kSboot.md5},
                                      {"FirmLoader :", kUpdater.md5}}));
  // Two ways to make NK.out unreadable. In one, a folder takes its name. In the other, a file is
  // held open for writing through WriteHold; an empty path makes that hold a no-op in the folder
  // case.
  if (GetParam().folderNamedNkOut) {
    folder.MakeDir("NK.out");
  } else {
    folder.Write("NK.out", kKernel);
  }
  WriteHold hold(GetParam().folderNamedNkOut ? "" : folder.Join("NK.out"));

  AuditorProcess app(GetOptions().exe, folder.Path());
  ASSERT_NE(app.Dialog(), nullptr) << "the main dialog did not appear";
  app.Click(kShowResult);
  HWND box = app.WaitForOwnedBox(app.Dialog());
  ASSERT_NE(box, nullptr) << "no error report";
  const BoxContents report = ReadBox(box);
  EXPECT_EQ(report.caption, "Image_Auditor");
  ASSERT_EQ(report.texts.size(), 1u);
  // The report must name the file that failed; the rest of its wording is not checked.
  EXPECT_THAT(report.texts[0], HasSubstr("NK.out"));
  EXPECT_THAT(report.buttons, ElementsAre("OK"));
  EXPECT_TRUE(report.hasIcon) << "the report shows the stop icon";
  EXPECT_TRUE(AuditorProcess::Dismiss(box));

  // No result message follows: the About box opened next is the only box.
  HWND about = OpenAbout(app);
  ASSERT_NE(about, nullptr);
  // Only the dialog and the About box are present, so no result box was waiting behind the report.
  EXPECT_THAT(DialogWindowsOf(app.ProcessId()), UnorderedElementsAre(app.Dialog(), about));
  EXPECT_TRUE(AuditorProcess::Dismiss(about));
  // The run stopped at NK.out: SB.out, listed after it, was not digested.
  EXPECT_EQ(app.ItemText(1001), kEboot.md5);
  EXPECT_EQ(app.ItemText(1002), "");

  // Mended, the next click runs again.
  hold.Release();
  folder.Remove("NK.out");
  folder.Write("NK.out", kKernel);
  app.Click(kShowResult);
  ExpectResultBox(app, "SUCCES!!!");
  // SB.out's digest appearing shows that this run went past NK.out to the end.
  EXPECT_EQ(app.ItemText(1002), kSboot.md5);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableFileTest,
                         testing::Values(UnreadableCase{"folder_named_nk_out", true},
                                         UnreadableCase{"file_held_for_writing", false}),
                         [](const testing::TestParamInfo<UnreadableCase>& info) {
                           return std::string(info.param.what);
                         });

// ---------------------------------------------------------------------------
// Ending the program.

enum class Way { Escape, CloseBox, EnterInEdit };

struct EndCase {
  const char* what;
  Way way;
};

class EndingTest : public testing::TestWithParam<EndCase> {};

TEST_P(EndingTest, EndsTheProgram) {
  Folder folder(TestFolderPath());
  AuditorProcess app(GetOptions().exe, folder.Path());
  ASSERT_NE(app.Dialog(), nullptr) << "the main dialog did not appear";
  switch (GetParam().way) {
    case Way::Escape:
      // Escape is posted to the "Show result" button, which has the focus at start-up.
      AuditorProcess::PressKey(app.Item(kShowResult), VK_ESCAPE);
      break;
    case Way::CloseBox:
      PostMessageA(app.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case Way::EnterInEdit:
      AuditorProcess::PressKey(app.Item(kShowResult), VK_TAB);  // the focus moves to the FIRMLOADER field
      // Enter in the edit field is expected to end the program, whereas Enter on the button starts
      // a run (see EnterKeyTest).
      AuditorProcess::PressKey(app.Item(1003), VK_RETURN);
      break;
  }
  // Starts at a value other than 0, so the EXPECT cannot pass on an exit code that was never read.
  DWORD exitCode = 1;
  ASSERT_TRUE(app.WaitForExit(5000, exitCode)) << "the program is still running";
  EXPECT_EQ(exitCode, 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, EndingTest,
                         testing::Values(EndCase{"escape", Way::Escape}, EndCase{"close_box", Way::CloseBox},
                                         EndCase{"enter_in_an_edit_field", Way::EnterInEdit}),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.what); });

TEST(EnterKeyTest, EnterOnShowResultPressesIt) {
  Folder folder(TestFolderPath());
  AuditorProcess app(GetOptions().exe, folder.Path());
  ASSERT_NE(app.Dialog(), nullptr) << "the main dialog did not appear";
  // The folder is empty, so the run fails on the kernel. Unlike Enter in an edit field, this
  // leaves the dialog open.
  AuditorProcess::PressKey(app.Item(kShowResult), VK_RETURN);
  ExpectResultBox(app, "FAIL !!! KERNEL(NK) FILE IS NOT FOUND");
  EXPECT_TRUE(IsWindow(app.Dialog()));
}

}  // namespace
}  // namespace ui
