// FirmLoader's start-up and final actions on a simulated device, driven through
// the terminal front end: the quiet path with its update request and its messages,
// the interactive path, and the mended faults (unmappable region, over-long token,
// unsafe package name).
#include "updater/firmloader_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "firmloader_cli/run_report.h"
#include "firmloader_cli/terminal_front_end.h"
#include "platform/device/debug_output.h"
#include "platform/device/device_file_system_posix.h"
#include "platform/simulated/device_services_simulated.h"
#include "testing/test_device.h"

namespace firmloader {
namespace {

using updater_testing::TestDevice;
namespace layout = shared_args_layout;

// Every message box's caption and the program's title must equal this text.
constexpr std::u16string_view kTitle = u"FirmLoader(v.1.8.0)";
// What one run leaves in the program, the front end, the recorder and the debug output, gathered
// for the tests to compare.
struct Outcome {
  int exitCode = -1;
  RunSummary summary;
  std::vector<MessageBoxRecord> messageBoxes;
  std::optional<DialogRecord> dialog;
  std::vector<ScanCandidate> candidates;
  std::vector<std::string> debug;  // UTF-8
  std::u16string errorText;
  std::u16string title;
};

// Runs FirmLoader once on device with the command line and the user's actions.
Outcome RunOn(const TestDevice& device, std::u16string_view commandLine, const std::string& actions = "") {
  platform::SimulatedDeviceServices services(device.path());
  platform::PosixDeviceFileSystem files(device.CardFolder(), device.RootFolder());
  platform::RecordingDebugOutput debug;
  std::istringstream in(actions);
  std::string out;
  TerminalFrontEnd frontEnd(in, [&](std::string_view text) { out += text; }, {.draw = false});
  ScanRecorder recorder;
  FirmLoaderProgram program({services, files, debug, frontEnd, &recorder});

  Outcome o;
  o.exitCode = program.Run(commandLine);
  o.summary = program.Summary();
  o.messageBoxes = frontEnd.MessageBoxes();
  o.dialog = frontEnd.Dialog();
  o.candidates = recorder.candidates;
  for (const auto& line : debug.lines) o.debug.push_back(platform::ToUtf8(line));
  o.errorText = std::u16string(WideView(program.State().ErrorText));
  o.title = std::u16string(program.TitleText());
  // Without drawing, the dialog and message boxes are only recorded, so nothing may reach the
  // output.
  EXPECT_TRUE(out.empty());
  return o;
}

// The region as start-up leaves it when it stores name: pfuFileName cleared, then the name.
std::vector<std::uint8_t> WithPackageName(std::vector<std::uint8_t> region, const std::string& name) {
  std::fill_n(region.begin() + layout::kPfuFileName, layout::kPfuFileNameSize, 0);
  std::copy(name.begin(), name.end(), region.begin() + layout::kPfuFileName);
  return region;
}

// The region is taken by value, so the caller's copy stays usable as the "before" image.
std::vector<std::uint8_t> WithQuietFlag(std::vector<std::uint8_t> region) {
  region[layout::kUpdateFlags + 1] |= 0x40;  // 0x4000 in the little-endian word
  return region;
}

// Each debug line ends in "\r\n", as the program writes it.
const std::vector<std::string> kStartBanner = {"**********************************\r\n",
                                               "****   Firm Loader  Utility  *****\r\n",
                                               "**********************************\r\n"};
const std::vector<std::string> kExitBanner = {"**********************************\r\n",
                                              "***      Exit  FirmLoader      ***\r\n",
                                              "**********************************\r\n"};

// First and Last clamp n to the number of lines, so a short log yields all its lines instead of
// running past the vector.
std::vector<std::string> First(const std::vector<std::string>& lines, std::size_t n) {
  return std::vector<std::string>(lines.begin(),
                                  lines.begin() + static_cast<std::ptrdiff_t>(std::min(n, lines.size())));
}
std::vector<std::string> Last(const std::vector<std::string>& lines, std::size_t n) {
  return std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(std::min(n, lines.size())), lines.end());
}

// The package is on the card, and the command line names it with -q.
TEST(QuietRun, UsablePackageLeavesTheRequestAndReboots) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  const auto before = device.SharedArgs();

  const Outcome o = RunOn(device, u"-q TZ480.PFU");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.summary.mode, RunMode::quiet);
  EXPECT_EQ(o.summary.scanOutcome, ERR_NONE);
  EXPECT_TRUE(o.summary.rebootRequested);
  EXPECT_TRUE(o.messageBoxes.empty());
  EXPECT_FALSE(o.dialog);
  EXPECT_EQ(o.title, kTitle);

  // Only pfuFileName and the quiet bit of updateFlags (0x00010001 before) change.
  EXPECT_EQ(device.SharedArgs(), WithQuietFlag(WithPackageName(before, "TZ480.PFU")));
  EXPECT_EQ(device.PowerLog(), updater_testing::kRebootPowerLog);

  EXPECT_EQ(First(o.debug, 3), kStartBanner);
  ASSERT_GT(o.debug.size(), 4u);
  EXPECT_EQ(o.debug[4], "[FirmLoader] FirmLoader quietly.\r\n");  // after the "MIS1:" failure line
  EXPECT_NE(Last(o.debug, 3), kExitBanner);                       // the quiet path writes no closing banner
}

// The name may come before -q; a package found in the root is reported with a leading backslash
// and no folder.
TEST(QuietRun, PackageInTheRootIsUsedWhenTheCardHasNone) {
  TestDevice device;
  device.AddPackageToRoot("TZ480.PFU");
  const Outcome o = RunOn(device, u"TZ480.PFU -q");
  EXPECT_EQ(o.summary.scanOutcome, ERR_NONE);
  EXPECT_EQ(device.PowerLog(), updater_testing::kRebootPowerLog);
  ASSERT_EQ(o.candidates.size(), 1u);
  EXPECT_EQ(o.candidates[0].path, u"\\TZ480.PFU");
}

// One quiet-run failure: how the device is prepared, the command line, and the scan outcome and
// message text it must give.
struct QuietProblem {
  const char* what;
  std::function<void(const TestDevice&)> prepare;
  std::u16string commandLine;
  ScanOutcome outcome;
  std::u16string message;
};

// Each case must leave exactly one OK box captioned with the title, no reboot and an empty
// power.log. Two blanks after -q count as no name, and a wildcard or a path in the name counts as
// not found.
TEST(QuietRun, EveryProblemEndsInOneMessageBoxAndTouchesNothingElse) {
  const QuietProblem cases[] = {
      {"named package missing", [](const TestDevice& d) { d.AddPackageToCard("OTHER.PFU"); }, u"-q TZ480.PFU",
       ERR_FILE_NOTFOUND, u"Could Not Find Image File!"},
      {"no package name", [](const TestDevice& d) { d.AddPackageToCard("TZ480.PFU"); }, u"-q", ERR_FILE_NONAME,
       u"-q option requires file name!"},
      {"two blanks hide the name", [](const TestDevice& d) { d.AddPackageToCard("TZ480.PFU"); }, u"-q  TZ480.PFU",
       ERR_FILE_NONAME, u"-q option requires file name!"},
      {"the name matches two files",
       [](const TestDevice& d) {
         d.AddPackageToCard("TZ480.PFU");
         d.AddPackageToCard("tz480.pfu");
       },
       u"-q TZ480.PFU", ERR_FILE_MULTICOPYES, u"Error: Multiple 'TZ480' image files are not allowed!"},
      {"SBOOT and NK without EBOOT", [](const TestDevice& d) { d.AddPackagesFailingTheCombination(); }, u"-q a.pfu",
       ERR_FILE_COMBINATION, u"Image combination failed!\nPlease Consult User Guide."},
      // The name must name a file on the card or in the root, nothing else.
      {"wildcard in the name", [](const TestDevice& d) { d.AddPackageToCard("TZ480.PFU"); }, u"-q TZ*.PFU",
       ERR_FILE_NOTFOUND, u"Could Not Find Image File!"},
      {"path in the name", [](const TestDevice& d) { d.AddPackageToCard("TZ480.PFU"); },
       u"-q \\Storage Card\\TZ480.PFU", ERR_FILE_NOTFOUND, u"Could Not Find Image File!"},
  };
  for (const QuietProblem& c : cases) {
    SCOPED_TRACE(c.what);
    TestDevice device;
    c.prepare(device);
    const auto before = device.SharedArgs();
    const Outcome o = RunOn(device, c.commandLine);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.summary.scanOutcome, c.outcome);
    ASSERT_EQ(o.messageBoxes.size(), 1u);
    EXPECT_EQ(o.messageBoxes[0].text, c.message);
    EXPECT_EQ(o.messageBoxes[0].caption, kTitle);
    EXPECT_EQ(o.messageBoxes[0].buttons, MessageBoxButtons::ok);
    EXPECT_FALSE(o.summary.rebootRequested);
    EXPECT_EQ(device.PowerLog(), "");
    // updateFlags keeps its value; pfuFileName holds what the command line named.
    const auto after = device.SharedArgs();
    // From updateFlags to the end of the region nothing changes, so a failed quiet run never sets
    // the quiet flag.
    EXPECT_TRUE(std::equal(after.begin() + layout::kUpdateFlags, after.end(), before.begin() + layout::kUpdateFlags));
    // The bytes before pfuFileName are also unchanged.
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + layout::kPfuFileName, before.begin()));
  }
}

// Parent references with either slash, a drive prefix, a wildcard and leading dots all end as not
// found with no candidate, even though both the card and the root hold TZ480.PFU.
TEST(QuietRun, UnsafePackageNamesAreNotSearched) {
  const std::u16string names[] = {u"..\\TZ480.PFU", u"../TZ480.PFU", u"D:TZ480.PFU", u"TZ480.PF?", u"..TZ480.PFU"};
  for (const auto& name : names) {
    SCOPED_TRACE(platform::ToUtf8(name));
    TestDevice device;
    device.AddPackageToCard("TZ480.PFU");
    device.AddPackageToRoot("TZ480.PFU");
    const Outcome o = RunOn(device, u"-q " + name);
    EXPECT_EQ(o.summary.scanOutcome, ERR_FILE_NOTFOUND);
    EXPECT_TRUE(o.candidates.empty());
    EXPECT_EQ(device.PowerLog(), "");
  }
}

// A 300-character token is dropped before it is stored: the name field ends up all zero, the scan
// sees no name, and the debug output gives the token's length.
TEST(QuietRun, OverLongTokenNeverReachesTheRegion) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  const auto before = device.SharedArgs();
  const Outcome o = RunOn(device, u"-q " + std::u16string(300, u'N'));
  EXPECT_EQ(o.summary.scanOutcome, ERR_FILE_NONAME);
  EXPECT_EQ(device.SharedArgs(), WithPackageName(before, ""));
  EXPECT_THAT(o.debug,
              ::testing::Contains(::testing::MatchesRegex(
                  R"(\[FirmLoader\] \|[0-9]+\| Command-line token of 300 characters is too long, ignored.*)")));
}

// With no -q the run is interactive, and updateFlags stays as it was. The recorded answers are no
// to the first box and yes to the second, giving dialogResult 1 and the reboot request.
TEST(InteractiveRun, OkNoOkYesRequestsTheRebootWithoutTouchingUpdateFlags) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  const auto before = device.SharedArgs();
  const Outcome o = RunOn(device, u"SOME.PFU", "ok\nno\nok\nyes\n");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.summary.mode, RunMode::interactive);
  EXPECT_EQ(o.summary.scanOutcome, ERR_NONE);
  EXPECT_EQ(o.summary.dialogResult, 1);
  EXPECT_TRUE(o.summary.rebootRequested);
  ASSERT_EQ(o.messageBoxes.size(), 2u);
  EXPECT_EQ(o.messageBoxes[0].answer, kIdNo);
  EXPECT_EQ(o.messageBoxes[1].answer, kIdYes);
  EXPECT_EQ(device.PowerLog(), updater_testing::kRebootPowerLog);
  // The name is stored (the interactive scan searches by pattern); updateFlags stays.
  EXPECT_EQ(device.SharedArgs(), WithPackageName(before, "SOME.PFU"));
  EXPECT_EQ(First(o.debug, 3), kStartBanner);
  EXPECT_EQ(Last(o.debug, 3), kExitBanner);
}

// Closing at once, declining then closing, no input, and input that ends after one "ok" all give
// dialogResult 0. With an empty command line the name field is left zeroed, and the exit banner is
// still written.
TEST(InteractiveRun, ClosingOrTheEndOfInputLeavesTheDeviceAlone) {
  for (const std::string actions : {"close\n", "ok\nno\nclose\n", "", "ok\n"}) {
    SCOPED_TRACE(actions);
    TestDevice device;
    device.AddPackageToCard("TZ480.PFU");
    const auto before = device.SharedArgs();
    const Outcome o = RunOn(device, u"", actions);
    EXPECT_EQ(o.summary.dialogResult, 0);
    EXPECT_FALSE(o.summary.rebootRequested);
    EXPECT_EQ(device.PowerLog(), "");
    EXPECT_EQ(device.SharedArgs(), WithPackageName(before, ""));
    EXPECT_EQ(Last(o.debug, 3), kExitBanner);
  }
}

TEST(UnmappableRegion, EndsAtOnceWithAMessageAndTouchesNothing) {
  // For every size tried, the region is treated as unmappable and keeps its 0x77 bytes; MIS1 is
  // written empty.
  const std::size_t sizes[] = {0, 1775, 1777};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    TestDevice device;
    device.AddPackageToCard("TZ480.PFU");
    device.WriteMis1({});
    const std::vector<std::uint8_t> region(size, 0x77);
    device.WriteSharedArgs(region);
    const Outcome o = RunOn(device, u"-q TZ480.PFU", "ok\nyes\n");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.summary.mode, RunMode::stopped);
    // The run stops before any scan, so scanOutcome compares as zero and no candidate is recorded.
    EXPECT_FALSE(o.summary.scanOutcome);
    ASSERT_EQ(o.messageBoxes.size(), 1u);
    EXPECT_EQ(o.messageBoxes[0].caption, kTitle);
    EXPECT_EQ(o.messageBoxes[0].text, kRegionUnavailable);
    EXPECT_TRUE(o.candidates.empty());
    EXPECT_EQ(device.SharedArgs(), region);
    EXPECT_EQ(device.PowerLog(), "");
    // The banner and the mapping routine's error line, nothing after them.
    ASSERT_EQ(o.debug.size(), 4u);
    EXPECT_THAT(o.debug[3],
                ::testing::MatchesRegex(
                    R"( BspArgs_Init\(\)\|[0-9]+\|ERROR\|Failed to MmMapIoSpace\(PLAT_SHARE_ARGS_PA_START\)..)"));
  }
}

}  // namespace
}  // namespace firmloader
