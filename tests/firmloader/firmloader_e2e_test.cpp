// `firmloader` end to end on simulated devices: the quiet update with the
// region and power.log, the quiet messages, interactive sessions fed on
// standard input, the status lines, the JSON report and the usage errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "platform/simulated/device_services_simulated.h"
#include "testing/test_device.h"
#include "tests/firmloader/process_runner.h"
#include "updater/platform_shared_args.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using updater_testing::FullPackage;
using updater_testing::TestDevice;
namespace layout = firmloader::shared_args_layout;

// Runs the firmloader program on device, passing commandLine through --cmdline, feeding input to
// its standard input and adding --json when asked. An empty commandLine starts an interactive
// session.
e2e::ProcessResult Firmloader(const TestDevice& device, const std::string& commandLine, const std::string& input = "",
                              bool json = false) {
  std::vector<std::string> args = {"--device", device.path(), "--cmdline", commandLine};
  if (json) args.emplace_back("--json");
  return e2e::RunProcess(FIRMLOADER_PROGRAM, args, input);
}

// Bytes as lower-case hexadecimal digits, as the report writes them.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
  // Two digits per byte, high nibble first: 0x0A becomes "0a".
  std::string text;
  for (const std::uint8_t b : bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    text += kDigits[b >> 4];
    text += kDigits[b & 0xF];
  }
  return text;
}

// The debug output with the source line numbers of "|%d|" replaced by "#".
std::string Masked(const std::string& debug) { return std::regex_replace(debug, std::regex(R"(\|[0-9]+\|)"), "|#|"); }

// Quiet mode with an older running firmware (mis1.bin written) and one matching package: the
// request is written, the reboot is logged and no box is shown.
TEST(FirmloaderQuiet, UpdateLeavesTheRequestRebootsAndLogsTheMainPath) {
  TestDevice device;
  device.WriteMis1();
  device.AddPackageToCard("TZ480.PFU");
  // The whole region is compared afterwards, so any byte changed outside the expected fields fails
  // the test.
  const auto before = device.SharedArgs();

  const e2e::ProcessResult r = Firmloader(device, "-q TZ480.PFU");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "update requested: TZ480.PFU (quiet); the device restarts to install it\n");  // no message box
  EXPECT_EQ(device.PowerLog(), updater_testing::kRebootPowerLog);

  auto expected = before;
  // The file-name field is cleared first, so the pattern bytes after the name must be zero
  // afterwards.
  std::fill_n(expected.begin() + layout::kPfuFileName, layout::kPfuFileNameSize, 0);
  const std::string name = "TZ480.PFU";
  std::copy(name.begin(), name.end(), expected.begin() + layout::kPfuFileName);
  expected[layout::kUpdateFlags + 1] |= 0x40;  // 0x00010001 -> 0x00014001
  EXPECT_EQ(device.SharedArgs(), expected);

  // Masked hides the source line numbers, so the expected debug text survives edits to the
  // program; every line ends in CR LF.
  EXPECT_EQ(Masked(r.err),
            "**********************************\r\n"
            "****   Firm Loader  Utility  *****\r\n"
            "**********************************\r\n"
            "[FirmLoader] FirmLoader quietly.\r\n"
            "[FirmLoader] Find PFU Image(w/ QUIET)\r\n"
            "[FirmLoader] Found PFU Image in SD\r\n"
            "[FirmLoader] FindPFUImageFile: 1\r\n"
            "[FirmLoader] ScanImage02 : SB[11], EB[11], NK[11]\r\n"
            "[FirmLoader] Found PFU Image!\r\n"
            "[FirmLoader] ScanImage: SBOOT=1, EBOOT=1, NK=1\r\n");
}

// Each case leaves the device without an update request: exit code 3, one acknowledged box, no
// power.log and an unchanged tail of the region.
TEST(FirmloaderQuiet, EachProblemIsShownInOneMessageBox) {
  struct Case {
    const char* what;
    std::vector<std::string> cardPackages;
    std::string commandLine;
    std::string message;  // as drawn: one line per line of the text
    std::string summary;
  };
  // The cases also show -Q and -quiet accepted as the quiet option, and a name with a backslash
  // summarised with the backslash written as \x5c.
  const Case cases[] = {
      {"package not found",
       {"TZ480.PFU"},
       "-q TZ999.PFU",
       "  Could Not Find Image File!\n",
       "no update: no file named TZ999.PFU on the storage card or in the root\n"},
      {"no name",
       {"TZ480.PFU"},
       "-q",
       "  -q option requires file name!\n",
       "no update: -q was given without a package name\n"},
      {"the name matches two copies",
       {"TZ480.PFU", "tz480.pfu"},
       "-Q TZ480.PFU",
       "  Error: Multiple 'TZ480' image files are not allowed!\n",
       "no update: 2 packages were accepted; only one is allowed\n"},
      {"unsafe name",
       {"TZ480.PFU"},
       "-quiet ..\\TZ480.PFU",
       "  Could Not Find Image File!\n",
       "no update: the quiet package name \"..\\x5cTZ480.PFU\" is not a plain file name (path separator)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDevice device;
    // Packages go onto the card only; no mis1.bin is written.
    for (const auto& package : c.cardPackages) device.AddPackageToCard(package);
    const auto before = device.SharedArgs();
    const e2e::ProcessResult r = Firmloader(device, c.commandLine);
    EXPECT_EQ(r.exitCode, 3);  // no update request
    EXPECT_EQ(r.out,
              "\n[ Message box: FirmLoader(v.1.8.0) ]\n" + c.message + "  [ OK ]\n> ok (acknowledged)\n" + c.summary);
    EXPECT_EQ(device.PowerLog(), "");
    const auto after = device.SharedArgs();
    // Compares only from updateFlags to the end of the region; bytes before updateFlags are not
    // checked here.
    EXPECT_TRUE(std::equal(after.begin() + layout::kUpdateFlags, after.end(), before.begin() + layout::kUpdateFlags));
  }
}

// Runs the combination failure built by AddPackagesFailingTheCombination and reads the JSON
// report. A.PFU is listed first, refused as CHK_FOREIGN and not counted; a.pfu is counted but
// holds only SBOOT and NK.
TEST(FirmloaderQuiet, CombinationMessageSpansTwoLines) {
  TestDevice device;
  device.AddPackagesFailingTheCombination();

  const e2e::ProcessResult r = Firmloader(device, "-q a.pfu", "", /*json=*/true);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_THAT(r.out, HasSubstr(R"("scanOutcome":3,"scanOutcomeName":"ERR_FILE_COMBINATION",)"));
  // The message text holds a newline, which the report writes as \n.
  EXPECT_THAT(r.out, HasSubstr(R"("text":"Image combination failed!\nPlease Consult User Guide.")"));
  EXPECT_THAT(r.out,
              HasSubstr(R"("candidates":[{"path":"\\Storage Card\\A.PFU","kind":8,"result":4,"counted":false,)"
                        R"("kindName":"PACKAGE","resultBits":["CHK_FOREIGN"],"reason":"the NK part's magic text )"
                        R"(is \"NOT_OURS\", not \"TZ_1277560600\""},)"
                        R"({"path":"\\Storage Card\\a.pfu","kind":8,"result":0,"counted":true,)"
                        R"("kindName":"PACKAGE","resultBits":["CHK_OK"],"reason":null}])"));
  // The reason lists the part combinations the scan allows.
  EXPECT_THAT(r.out, HasSubstr(R"("reason":"SBOOT, NK cannot be installed together; allowed are NK alone, )"
                               R"(EBOOT alone, EBOOT and NK, or SBOOT, EBOOT and NK")"));
}

// Interactive acceptance: OK opens the offer, "no" keeps the dialog open, and OK again followed by
// "yes" ends it with result 1.
TEST(FirmloaderInteractive, OkNoOkYesRequestsTheReboot) {
  TestDevice device;
  device.WriteMis1();
  device.AddPackageToCard("TZ480.PFU");
  const auto before = device.SharedArgs();

  const e2e::ProcessResult r = Firmloader(device, "", "ok\nno\nok\nyes\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(device.PowerLog(), updater_testing::kRebootPowerLog);
  // Unlike the quiet run, only the file-name field is cleared; updateFlags keeps its initial
  // value.
  auto expected = before;
  std::fill_n(expected.begin() + layout::kPfuFileName, layout::kPfuFileNameSize, 0);
  EXPECT_EQ(device.SharedArgs(), expected);  // updateFlags untouched

  EXPECT_THAT(r.out, HasSubstr("| FirmLoader(v.1.8.0)"));
  EXPECT_THAT(r.out, HasSubstr("[OK] |"));
  EXPECT_THAT(r.out, HasSubstr("| Do you want to update to new image now?"));
  // New firmware from the package and current firmware from mis1.bin both appear in the dialog.
  EXPECT_THAT(r.out, HasSubstr("|   OS: 11.05.C2 ( May 14 2014 )"));
  EXPECT_THAT(r.out, HasSubstr("|   OS: 11.04.B1 ( Nov 02 2013 )"));
  EXPECT_THAT(r.out, HasSubstr("> no\n(the dialog stays open)\n> ok\n"));
  EXPECT_THAT(r.out, HasSubstr("> yes\nDialog ended with result 1\n"));

  // The interactive debug output lists the current parts' versions before the new ones and ends
  // with the exit banner.
  EXPECT_EQ(Masked(r.err),
            "**********************************\r\n"
            "****   Firm Loader  Utility  *****\r\n"
            "**********************************\r\n"
            "[FirmLoader] Find PFU Image(wo/ QUIET)\r\n"
            "[FirmLoader] Found PFU Image in SD\r\n"
            "[FirmLoader] FindPFUImageFile: 1\r\n"
            "[FirmLoader] ScanImage02 : SB[11], EB[11], NK[11]\r\n"
            "[FirmLoader] Found PFU Image!\r\n"
            "[FirmLoader] ScanImage: SBOOT=1, EBOOT=1, NK=1\r\n"
            "SBOOT: 11.04.B1 ( Nov 02 2013 )\r\n"
            "EBOOT: 11.04.B1 ( Nov 02 2013 )\r\n"
            "OS: 11.04.B1 ( Nov 02 2013 )\r\n"
            "SBOOT: 11.05.C2 ( May 14 2014 )\r\n"
            "EBOOT: 11.05.C2 ( May 14 2014 )\r\n"
            "OS: 11.05.C2 ( May 14 2014 )\r\n"
            "**********************************\r\n"
            "***      Exit  FirmLoader      ***\r\n"
            "**********************************\r\n");
}

TEST(FirmloaderInteractive, CloseOrEndOfInputLeavesTheDeviceAlone) {
  // A "close" answer and an input that ends at once both end the dialog with result 0 and exit
  // code 3.
  for (const std::string input : {"close\n", ""}) {
    SCOPED_TRACE(input);
    TestDevice device;
    device.AddPackageToCard("TZ480.PFU");
    const e2e::ProcessResult r = Firmloader(device, "", input);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_THAT(r.out, HasSubstr("Dialog ended with result 0\n"));
    EXPECT_EQ(device.PowerLog(), "");
    EXPECT_THAT(r.err, HasSubstr("***      Exit  FirmLoader      ***\r\n"));
  }
}

// Each case shows a status line instead of an offer. OK then asks nothing, and close ends the run
// without a reboot.
TEST(FirmloaderInteractive, StatusLineShowsThePanelAndMultipleCopyMessages) {
  struct Case {
    const char* what;
    std::function<void(const TestDevice&)> prepare;
    std::string status;
  };
  // Only the OS suffix differs from the default block, making the package C1 rather than the C2
  // the status line demands.
  fwtool::BlockFields c1;
  c1.osSuffix = "C1";
  const Case cases[] = {
      {"package refused for the new display panel",
       [&](const TestDevice& d) {
         // newLcdPanel 1 marks the device as having the new display panel.
         d.SetNewLcdPanel(1);
         d.AddPackageToCard("TZ480.PFU", FullPackage(c1));
       },
       "| Device with new LCD, requires 11.05 C2 or later"},
      {"two packages",
       [](const TestDevice& d) {
         d.AddPackageToCard("TZ480A.PFU");
         d.AddPackageToCard("TZ480B.PFU");
       },
       "| Error: Multiple 'TZ480' image files are not allowed!"},
      {"two EBOOT images",
       [](const TestDevice& d) {
         d.AddImageToCard("EBOOT1.OUT", updater_testing::Image(fwtool::ImageType::eboot));
         d.AddImageToCard("EBOOT2.OUT", updater_testing::Image(fwtool::ImageType::eboot));
       },
       "| Error: multiple EBOOT image files are not allowed!"},
      {"nothing found", [](const TestDevice&) {}, "| Cannot find image file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDevice device;
    c.prepare(device);
    const e2e::ProcessResult r = Firmloader(device, "", "ok\nclose\n");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_THAT(r.out, HasSubstr(c.status));
    // No case offers the update, so the OK button stays absent from the caption.
    EXPECT_THAT(r.out, Not(HasSubstr("[OK]")));
    EXPECT_THAT(r.out, HasSubstr("Caption OK button: absent"));
    EXPECT_THAT(r.out, Not(HasSubstr("Message box")));  // OK without an offer asks nothing
    EXPECT_EQ(device.PowerLog(), "");
  }
}

// Without mis1.bin, the current-information box reads "No information" for each part and the
// failed MIS1: open is logged with errno 2, yet the scan still runs.
TEST(FirmloaderInteractive, WithoutMis1TheCurrentBoxReadsNoInformation) {
  TestDevice device;  // no mis1.bin
  device.AddPackageToCard("TZ480.PFU");
  const e2e::ProcessResult r = Firmloader(device, "", "close\n", /*json=*/true);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_THAT(r.out,
              HasSubstr(R"("currentInfo":"SBOOT: No information\r\nEBOOT: No information\r\nOS: No information\r\n")"));
  EXPECT_THAT(Masked(r.err), HasSubstr("[FirmLoader] |#| CreateFile('MIS1:') Failed!(errno=2)\r\n"));
  EXPECT_THAT(r.err, HasSubstr("[FirmLoader] Find PFU Image(wo/ QUIET)\r\n"));  // the scan still runs
}

// Accepting the factory-reset question with "yes" requests the reboot. The report is compared
// field by field up to the log.
TEST(FirmloaderJson, InteractiveReportHoldsEveryField) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  const auto before = device.SharedArgs();
  // The field's bytes before the run become the "old" side of the one region change.
  const std::vector<std::uint8_t> pfuBefore(before.begin() + layout::kPfuFileName,
                                            before.begin() + layout::kPfuFileName + layout::kPfuFileNameSize);
  // No mis1.bin is written here, so currentInfo reads "No information" while the offer is still
  // made.
  const e2e::ProcessResult r = Firmloader(device, "", "ok\nyes\n", /*json=*/true);
  EXPECT_EQ(r.exitCode, 0);
  // The question stays one line in the report. The new side of the region change at offset 1504 is
  // 520 zero digits, two per byte, that is 260 zero bytes.
  const std::string q =
      "Firmware upgrade requires a factory reset. All installed applications and customized settings will be lost. "
      "Do you want to continue?";
  // clang-format off
  EXPECT_EQ(r.out.substr(0, r.out.find(R"j(,"log":)j")),
            R"j({"mode":"interactive","scanOutcome":0,"scanOutcomeName":"ERR_NONE","errorText":"","title":"FirmLoader(v.1.8.0)",)j"
            R"j("messageBoxes":[{"caption":"FirmLoader(v.1.8.0)","text":")j" + q + R"j(","buttons":"YESNO","answer":"yes"}],)j"
            R"j("dialog":{"status":"Do you want to update to new image now?",)j"
            R"j("newInfo":"SBOOT: 11.05.C2 ( May 14 2014 )\r\nEBOOT: 11.05.C2 ( May 14 2014 )\r\nOS: 11.05.C2 ( May 14 2014 )\r\n",)j"
            R"j("currentInfo":"SBOOT: No information\r\nEBOOT: No information\r\nOS: No information\r\n",)j"
            R"j("captionOk":true,"result":1},)j"
            R"j("candidates":[{"path":"\\Storage Card\\TZ480.PFU","kind":8,"result":0,"counted":true,)j"
            R"j("kindName":"PACKAGE","resultBits":["CHK_OK"],"reason":null}],)j"
            R"j("rebootRequested":true,"rebootRecorded":true,"reason":null,"dryRun":false,)j"
            R"j("regionChanges":[{"offset":1504,"old":")j" + Hex(pfuBefore) + R"j(","new":")j" + std::string(520, '0') + R"j("}],)j"
            R"j("powerRequests":["KernelIoControl IOCTL_HAL_PRE_REBOOT 1","SetSystemPowerState reboot 0x00800000 0x00001000"])j");
  // clang-format on
  // The log holds the debug lines in order, as the debug output shows them.
  EXPECT_THAT(r.out,
              HasSubstr(R"j(,"log":"**********************************\r\n****   Firm Loader  Utility  *****\r\n)j"));
  // The report ends with the log string, regionLost false and a newline.
  EXPECT_THAT(r.out,
              ::testing::EndsWith(R"j(***      Exit  FirmLoader      ***\r\n**********************************\r\n",)j"
                                  R"j("regionLost":false})j"
                                  "\n"));
}

// With the new panel, a package whose OS is 10.06 is refused as CHK_NEWLCD, while a lone NK image
// is counted. The scan outcome stays ERR_NONE, but errorText carries the refusal.
TEST(FirmloaderJson, CandidatesTellWhyImagesWereRefused) {
  TestDevice device;
  device.SetNewLcdPanel(1);
  fwtool::BlockFields old;
  old.hwRevision = "10";
  old.osMinor = "06";
  device.AddPackageToCard("TZ480.PFU", FullPackage(old));
  device.AddImageToCard("NK.OUT", updater_testing::Image(fwtool::ImageType::nk));
  // Empty input ends the offered dialog with result 0, so no reboot is requested.
  const e2e::ProcessResult r = Firmloader(device, "", "", /*json=*/true);
  EXPECT_THAT(r.out, HasSubstr(R"("scanOutcome":0,"scanOutcomeName":"ERR_NONE",)"
                               R"("errorText":"Device with new LCD, requires 10.07 or later",)"));
  EXPECT_THAT(r.out,
              HasSubstr(R"("candidates":[{"path":"\\Storage Card\\TZ480.PFU","kind":8,"result":32,"counted":false,)"
                        R"("kindName":"PACKAGE","resultBits":["CHK_NEWLCD"],"reason":"the device has the new display )"
                        R"(panel, which needs OS 10.07 or later, and the SBOOT part holds OS 10.06.C2"},)"
                        R"({"path":"\\Storage Card\\NK.OUT","kind":6,"result":0,"counted":true,)"
                        R"("kindName":"NK","resultBits":["CHK_OK"],"reason":null}],)"));
  EXPECT_THAT(r.out,
              HasSubstr(R"("rebootRequested":false,"rebootRecorded":false,)"
                        R"j("reason":"the update was offered and not accepted (the dialog ended with result 0)",)j"));
}

// A shared_args.bin of 100 bytes cannot be mapped as the 1776-byte region. The run ends with exit
// code 4 before any scan, shows one OK box and leaves the file and power.log untouched.
TEST(FirmloaderRegion, UnmappableRegionEndsAtOnceWithAMessage) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  device.WriteSharedArgs(std::vector<std::uint8_t>(100, 0x11));
  const e2e::ProcessResult r = Firmloader(device, "-q TZ480.PFU", "", /*json=*/true);
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(
      r.out.substr(0, r.out.find(R"j(,"log":)j")),
      R"j({"mode":null,"scanOutcome":null,"scanOutcomeName":null,"errorText":"","title":"FirmLoader(v.1.8.0)",)j"
      R"j("messageBoxes":[{"caption":"FirmLoader(v.1.8.0)",)j"
      R"j("text":"The shared arguments region cannot be accessed!\nNothing was changed.","buttons":"OK","answer":"ok"}],)j"
      R"j("dialog":null,"candidates":[],"rebootRequested":false,"rebootRecorded":false,)j"
      R"j("reason":"the shared-arguments region cannot be used: shared_args.bin holds 100 bytes; the region is 1776 bytes",)j"
      R"j("dryRun":false,"regionChanges":[],"powerRequests":[])j");
  // The same reason goes to standard error, prefixed with the program's name.
  EXPECT_THAT(r.err, HasSubstr("firmloader: shared_args.bin holds 100 bytes; the region is 1776 bytes\n"));
  EXPECT_EQ(device.SharedArgs(), std::vector<std::uint8_t>(100, 0x11));
  EXPECT_EQ(device.PowerLog(), "");
  // The debug output also carries the mapping failure line.
  EXPECT_THAT(Masked(r.err), HasSubstr(" BspArgs_Init()|#|ERROR|Failed to MmMapIoSpace(PLAT_SHARE_ARGS_PA_START)\r\n"));
}

// Each malformed command line ends with 64, nothing on standard output and a two-line hint on
// standard error.
TEST(FirmloaderUsage, UsageErrorsExitWith64) {
  TestDevice device;
  // The cases have 0, 1, 2 and 4 arguments, so the traced size tells them apart: no arguments,
  // --device without its value, a missing device folder, and a non-numeric --wait.
  const std::vector<std::vector<std::string>> cases = {
      {}, {"--device"}, {"--device", device.Join("missing")}, {"--device", device.path(), "--wait", "x"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args.size());
    const e2e::ProcessResult r = e2e::RunProcess(FIRMLOADER_PROGRAM, args, "");
    EXPECT_EQ(r.exitCode, 64);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.err,
                ::testing::MatchesRegex("firmloader: [^\n]+\nTry 'firmloader --help' for more information\\.\n"));
  }
  // An unknown option is named in the message and leaves no power.log.
  const e2e::ProcessResult bogus = e2e::RunProcess(FIRMLOADER_PROGRAM, {"--device", device.path(), "--bogus"}, "");
  EXPECT_EQ(bogus.exitCode, 64);
  EXPECT_EQ(bogus.err, "firmloader: unknown option '--bogus'\nTry 'firmloader --help' for more information.\n");
  EXPECT_EQ(device.PowerLog(), "");

  // --version needs no device and prints the program's name and a three-part version.
  const e2e::ProcessResult version = e2e::RunProcess(FIRMLOADER_PROGRAM, {"--version"}, "");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_THAT(version.out, ::testing::MatchesRegex("firmloader [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

}  // namespace
