// FirmLoader.exe driven through its windows on a simulated device that is the
// drive it runs on: the interactive run that ends in the reboot request, the
// informing dialog, the quiet update and quiet mode's message boxes, and a
// device with trusted keys (signatures checked through CryptoAPI).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fwimage/builder.h"
#include "platform/crypto/private_key.h"
#include "platform/simulated/device_services_simulated.h"
#include "testing/test_device.h"
#include "testing/test_support.h"
#include "tests/ui_firmloader/debugged_process.h"
#include "tests/ui_firmloader/device_plan.h"
#include "tests/ui_firmloader/options.h"
#include "tests/ui_firmloader/window_access.h"
#include "updater/platform_shared_args.h"

namespace ui_firmloader {
namespace {
namespace fs = std::filesystem;
namespace layout = firmloader::shared_args_layout;

constexpr DWORD kExitTimeoutMs = 20000;
constexpr int kStatusTextId = 1002;
constexpr int kNewInfoBoxId = 1000;
constexpr int kCurrentInfoBoxId = 1001;

const std::string kTitle = "FirmLoader(v.1.8.0)";
const std::string kQuestion =
    "Firmware upgrade requires a factory reset. All installed applications and customized settings will be lost. "
    "Do you want to continue?";
const std::string kNewInfoOfPackage =
    "SBOOT: 11.05.C2 ( May 14 2014 )\r\n"
    "EBOOT: 11.05.C2 ( May 14 2014 )\r\n"
    "OS: 11.05.C2 ( May 14 2014 )\r\n";
// The running firmware's OS line; its SBOOT and EBOOT lines read their own date fields.
const std::string kCurrentInfo =
    "SBOOT: 11.04.B1 ( Nov 02 2013 )\r\n"
    "EBOOT: 11.04.B1 ( Nov 02 2013 )\r\n"
    "OS: 11.04.B1 ( Nov 02 2013 )\r\n";
const std::vector<std::string> kStartBanner = {
    "**********************************\r\n",
    "****   Firm Loader  Utility  *****\r\n",
    "**********************************\r\n",
};
const std::vector<std::string> kExitBanner = {
    "**********************************\r\n",
    "***      Exit  FirmLoader      ***\r\n",
    "**********************************\r\n",
};

// The region as FirmLoader should leave it: the initial bytes with pfuFileName holding name
// (NUL-filled) and updateFlags holding flags.
std::vector<std::uint8_t> ExpectedRegion(const std::string& name, std::uint32_t flags) {
  std::vector<std::uint8_t> region = updater_testing::InitialRegion();
  std::fill_n(region.begin() + layout::kPfuFileName, layout::kPfuFileNameSize, std::uint8_t{0});
  std::copy(name.begin(), name.end(), region.begin() + layout::kPfuFileName);
  for (std::size_t i = 0; i < 4; ++i) region[layout::kUpdateFlags + i] = static_cast<std::uint8_t>(flags >> (8 * i));
  return region;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

class FirmLoaderRunTest : public ::testing::Test {
 protected:
  static fs::path Device() { return fs::path(GetOptions().drive + L"\\"); }

  void Build(const DevicePlan& recipe) { device_ = BuildDevice(Device(), recipe); }

  // Starts FirmLoader.exe with its working folder at the device's root; tail follows the
  // program's name on the command line (its separating blank included).
  std::unique_ptr<DebuggedProcess> Start(const std::string& tail) {
    auto process = std::make_unique<DebuggedProcess>(GetOptions().exe, L"\"" + GetOptions().exe + L"\"" + Wide(tail),
                                                     Device().wstring());
    EXPECT_TRUE(process->Started()) << "cannot start FirmLoader.exe, error " << process->StartError();
    return process;
  }

  // Waits for the program's end and expects exit code 0.
  static void ExpectEndsWithZero(const DebuggedProcess& process) {
    DWORD exitCode = 1234;
    ASSERT_TRUE(process.WaitForExit(kExitTimeoutMs, exitCode)) << "FirmLoader.exe did not end";
    EXPECT_EQ(exitCode, 0u);
  }

  std::vector<std::uint8_t> Region() const { return device_->SharedArgs(); }
  std::string PowerLog() const { return device_->PowerLog(); }

  // Keeps what the Linux firmloader needs to repeat this run on the same device, beside the
  // debug output of FirmLoader.exe, for the comparison of the two (tests/ui_firmloader/compare-debug-lines).
  static void KeepForComparison(const std::string& name, const DevicePlan& recipe, const std::string& commandLine,
                                const std::string& actions, const std::vector<std::string>& debugStrings) {
    const fs::path folder = fs::path(GetOptions().work) / "debug-lines" / name;
    fs::remove_all(folder);
    fs::create_directories(folder / "device");
    BuildDevice(folder / "device", recipe);
    std::string lines;
    for (const std::string& s : debugStrings) lines += s;
    for (const auto& [file, text] :
         {std::pair{"cmdline.txt", commandLine}, std::pair{"actions.txt", actions}, std::pair{"windows.txt", lines}}) {
      FILE* out = _wfopen((folder / file).c_str(), L"wb");
      ASSERT_NE(out, nullptr) << file;
      const std::size_t written = fwrite(text.data(), 1, text.size(), out);
      const int closed = fclose(out);
      EXPECT_EQ(written, text.size()) << file;
      EXPECT_EQ(closed, 0) << file;
    }
  }

  std::unique_ptr<updater_testing::TestDevice> device_;  // the device of the scenario, once built
};

using InteractiveRun = FirmLoaderRunTest;

TEST_F(InteractiveRun, AcceptingTheUpdateRequestsTheReboot) {
  const DevicePlan recipe{.cardPackages = {"TZ480.PFU"}};
  Build(recipe);
  auto process = Start("");
  const HWND dialog = WaitForConfirmDialog(process->ProcessId());
  ASSERT_NE(dialog, nullptr) << "dialog 101 did not appear";

  // Offering: the title, the template's question, both boxes, and the stand-in of the caption OK button.
  EXPECT_EQ(WindowText(dialog), kTitle);
  EXPECT_EQ(WindowText(GetDlgItem(dialog, kStatusTextId)), "Do you want to update to new image now?");
  EXPECT_EQ(WindowText(GetDlgItem(dialog, kNewInfoBoxId)), kNewInfoOfPackage);
  EXPECT_EQ(WindowText(GetDlgItem(dialog, kCurrentInfoBoxId)), kCurrentInfo);
  for (const int box : {kNewInfoBoxId, kCurrentInfoBoxId}) {
    EXPECT_EQ(SendDlgItemMessageW(dialog, box, EM_GETFIRSTVISIBLELINE, 0, 0), 0)
        << "box " << box << " shows its first line";
  }
  EXPECT_NE(static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)) & 0x80000000u, 0u);
  const HWND ok = GetDlgItem(dialog, IDOK);
  ASSERT_NE(ok, nullptr) << "no stand-in for the caption OK button";
  EXPECT_TRUE(IsWindowVisible(ok));
  EXPECT_EQ(WindowText(ok), "OK");

  // OK, then No: the question goes, the dialog stays, nothing is requested.
  ASSERT_TRUE(ClickButton(dialog, IDOK));
  HWND box = WaitForMessageBox(process->ProcessId());
  ASSERT_NE(box, nullptr) << "the factory-reset question did not appear";
  const MessageBoxContents question = ReadMessageBox(box);
  EXPECT_EQ(question.caption, kTitle);
  EXPECT_EQ(question.text, kQuestion);
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_FALSE(question.hasIcon);
  EXPECT_EQ(question.owner, nullptr);
  ASSERT_TRUE(ClickButton(box, IDNO));
  ASSERT_TRUE(WaitForGone(box));
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(PowerLog(), "");

  // OK, then Yes: the dialog ends with 1 and the reboot is requested.
  ASSERT_TRUE(ClickButton(dialog, IDOK));
  box = WaitForMessageBox(process->ProcessId());
  ASSERT_NE(box, nullptr) << "the factory-reset question did not appear again";
  ASSERT_TRUE(ClickButton(box, IDYES));
  ExpectEndsWithZero(*process);

  EXPECT_EQ(PowerLog(), std::string(updater_testing::kRebootPowerLog));
  // Interactively only pfuFileName is written (emptied: no name on the command line).
  EXPECT_EQ(Region(), ExpectedRegion("", updater_testing::kInitialUpdateFlags));

  const std::vector<std::string> lines = process->DebugStrings();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), kStartBanner);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), kExitBanner);
  KeepForComparison("interactive-accept", recipe, "", "ok\nno\nok\nyes\n", lines);
}

TEST_F(InteractiveRun, NothingToInstallShowsCannotFindImageFile) {
  Build(DevicePlan{});
  auto process = Start("");
  const HWND dialog = WaitForConfirmDialog(process->ProcessId());
  ASSERT_NE(dialog, nullptr) << "dialog 101 did not appear";

  EXPECT_EQ(WindowText(GetDlgItem(dialog, kStatusTextId)), "Cannot find image file!");
  EXPECT_EQ(WindowText(GetDlgItem(dialog, kNewInfoBoxId)), "SBOOT: Not found\r\nEBOOT: Not found\r\nOS: Not found\r\n");
  EXPECT_EQ(WindowText(GetDlgItem(dialog, kCurrentInfoBoxId)), kCurrentInfo);
  EXPECT_EQ(GetDlgItem(dialog, IDOK), nullptr) << "an OK button although nothing can be installed";

  // An IDOK command (as the Enter key sends it) does nothing while no update is offered.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_FALSE(WaitUntil([&] { return FindMessageBox(process->ProcessId()) != nullptr; }, 500));
  EXPECT_TRUE(IsWindowVisible(dialog));

  // Closing ends the run without touching the device.
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  ExpectEndsWithZero(*process);
  EXPECT_EQ(PowerLog(), "");
  EXPECT_EQ(Region(), ExpectedRegion("", updater_testing::kInitialUpdateFlags));
  const std::vector<std::string> lines = process->DebugStrings();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), kExitBanner);
}

TEST_F(InteractiveRun, ALeadingBlankEndsTheCommandLine) {
  // "FirmLoader.exe  -q TZ480.PFU": FirmLoader's own command line begins with a blank, so it
  // reads nothing and runs interactively with an empty pfuFileName.
  Build(DevicePlan{.cardPackages = {"TZ480.PFU"}});
  auto process = Start("  -q TZ480.PFU");
  const HWND dialog = WaitForConfirmDialog(process->ProcessId());
  ASSERT_NE(dialog, nullptr) << "the run was not interactive";
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  ExpectEndsWithZero(*process);
  EXPECT_EQ(PowerLog(), "");
  EXPECT_EQ(Region(), ExpectedRegion("", updater_testing::kInitialUpdateFlags));
}

// The region is the device's memory: pfuFileName is there while the dialog is open, and bytes
// another party writes meanwhile stay written, other bits of updateFlags included.
TEST_F(InteractiveRun, TheRegionIsTheDevicesMemoryWhileTheDialogIsOpen) {
  Build(DevicePlan{.cardPackages = {"TZ480.PFU"}});
  auto process = Start(" SOME.PFU");
  const HWND dialog = WaitForConfirmDialog(process->ProcessId());
  ASSERT_NE(dialog, nullptr) << "dialog 101 did not appear";
  EXPECT_EQ(Region(), ExpectedRegion("SOME.PFU", updater_testing::kInitialUpdateFlags));

  device_->PatchSharedArgs(10, {0xA5});
  device_->PatchSharedArgs(layout::kUpdateFlags + 2, {0x02});  // 0x00010001 -> 0x00020001
  ASSERT_TRUE(ClickButton(dialog, IDOK));
  const HWND box = WaitForMessageBox(process->ProcessId());
  ASSERT_NE(box, nullptr) << "the factory-reset question did not appear";
  ASSERT_TRUE(ClickButton(box, IDYES));
  ExpectEndsWithZero(*process);

  std::vector<std::uint8_t> expected = ExpectedRegion("SOME.PFU", 0x00020001u);
  expected[10] = 0xA5;
  EXPECT_EQ(Region(), expected);
  EXPECT_EQ(PowerLog(), std::string(updater_testing::kRebootPowerLog));
}

// A region file truncated or made read-only while the dialog is open is lost: the accepted
// update gets the message for a region that cannot be used, and no reboot.
TEST_F(InteractiveRun, ARegionLostWhileTheDialogIsOpenGetsNoReboot) {
  struct Case {
    const char* what;
    void (*change)(const fs::path& region);
  };
  const Case cases[] = {
      {"truncated", [](const fs::path& region) { fs::resize_file(region, 100); }},
      {"made read-only", [](const fs::path& region) { testing_support::MakeReadOnly(region.string()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(DevicePlan{.cardPackages = {"TZ480.PFU"}});
    auto process = Start("");
    const HWND dialog = WaitForConfirmDialog(process->ProcessId());
    ASSERT_NE(dialog, nullptr) << "dialog 101 did not appear";
    c.change(Device() / platform::kSimSharedArgsFile);
    ASSERT_TRUE(ClickButton(dialog, IDOK));
    HWND box = WaitForMessageBox(process->ProcessId());
    ASSERT_NE(box, nullptr) << "the factory-reset question did not appear";
    ASSERT_TRUE(ClickButton(box, IDYES));
    ASSERT_TRUE(WaitForGone(box));
    box = WaitForMessageBox(process->ProcessId());
    ASSERT_NE(box, nullptr) << "no message about the region";
    const MessageBoxContents lost = ReadMessageBox(box);
    EXPECT_EQ(lost.caption, kTitle);
    EXPECT_EQ(lost.text, "The shared arguments region cannot be accessed!\nThe update was not requested.");
    ASSERT_TRUE(ClickButton(box, IDOK));
    ExpectEndsWithZero(*process);
    EXPECT_EQ(PowerLog(), "");
  }
}

// One run at a time: while the first run holds the device, a second one waits; when the wait
// ends first, it says so and changes nothing, and when the first ends first, it makes its own
// request, which stays in the region.
TEST_F(InteractiveRun, SecondRunsWaitForTheFirst) {
  Build(DevicePlan{.cardPackages = {"TZ480.PFU"}});
  auto first = Start("");
  const HWND dialog = WaitForConfirmDialog(first->ProcessId());
  ASSERT_NE(dialog, nullptr) << "dialog 101 did not appear";
  const std::vector<std::uint8_t> region = Region();

  auto gaveUp = Start(" -q TZ480.PFU");
  const HWND box = WaitForMessageBox(gaveUp->ProcessId(), 60000);
  ASSERT_NE(box, nullptr) << "the second run said nothing";
  const MessageBoxContents busy = ReadMessageBox(box);
  EXPECT_EQ(busy.caption, kTitle);
  EXPECT_EQ(busy.text, "The device is busy with another FirmLoader run.\nNothing was changed.");
  ASSERT_TRUE(ClickButton(box, IDOK));
  ExpectEndsWithZero(*gaveUp);
  EXPECT_TRUE(gaveUp->DebugStrings().empty()) << "the run that gave up began its work";
  EXPECT_EQ(Region(), region);
  EXPECT_EQ(PowerLog(), "");

  auto waiting = Start(" -q TZ480.PFU");
  DWORD exitCode = 0;
  EXPECT_FALSE(waiting->WaitForExit(1500, exitCode)) << "the second run did not wait for the first";
  EXPECT_EQ(PowerLog(), "");
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  ExpectEndsWithZero(*first);
  ExpectEndsWithZero(*waiting);
  EXPECT_EQ(Region(), ExpectedRegion("TZ480.PFU", updater_testing::kInitialUpdateFlags | 0x4000u));
  EXPECT_EQ(PowerLog(), std::string(updater_testing::kRebootPowerLog));
}

using QuietRun = FirmLoaderRunTest;

TEST_F(QuietRun, AUsablePackageIsRequestedWithoutAWindow) {
  const DevicePlan recipe{.cardPackages = {"TZ480.PFU"}};
  Build(recipe);
  auto process = Start(" -q TZ480.PFU");
  ExpectEndsWithZero(*process);

  EXPECT_EQ(PowerLog(), std::string(updater_testing::kRebootPowerLog));
  // pfuFileName holds the name, updateFlags gains 0x4000 and keeps its other bits.
  EXPECT_EQ(Region(), ExpectedRegion("TZ480.PFU", updater_testing::kInitialUpdateFlags | 0x4000u));

  const std::vector<std::string> lines = process->DebugStrings();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), kStartBanner);
  EXPECT_EQ(lines[3], "[FirmLoader] FirmLoader quietly.\r\n");
  EXPECT_NE(lines.back(), kExitBanner.back()) << "the quiet path writes no closing banner";
  KeepForComparison("quiet-update", recipe, "-q TZ480.PFU", "", lines);
}

TEST_F(QuietRun, EachProblemEndsInOneMessageBox) {
  struct Case {
    const char* what;
    DevicePlan device;
    std::string tail;
    std::string message;
    std::vector<std::uint8_t> region;  // empty: no shared_args.bin
  };
  const std::string reboot = updater_testing::kRebootPowerLog;
  // clang-format off
  const Case cases[] = {
      {"no name", {.cardPackages = {"TZ480.PFU"}}, " -q", "-q option requires file name!",
       ExpectedRegion("", updater_testing::kInitialUpdateFlags)},
      {"no such package", {.cardPackages = {"TZ480.PFU"}}, " -q TZ999.PFU", "Could Not Find Image File!",
       ExpectedRegion("TZ999.PFU", updater_testing::kInitialUpdateFlags)},
      {"a path instead of a name", {.cardPackages = {"TZ480.PFU"}}, " -q ..\\storage_card\\TZ480.PFU",
       "Could Not Find Image File!", ExpectedRegion("..\\storage_card\\TZ480.PFU", updater_testing::kInitialUpdateFlags)},
      {"no region", {.sharedArgs = false, .cardPackages = {"TZ480.PFU"}}, " -q TZ480.PFU",
       "The shared arguments region cannot be accessed!\nNothing was changed.", {}},
      {"a read-only region", {.cardPackages = {"TZ480.PFU"}, .readOnlyRegion = true}, " -q TZ480.PFU",
       "The shared arguments region cannot be accessed!\nNothing was changed.", updater_testing::InitialRegion()},
      {"a device restarting after a reboot", {.cardPackages = {"TZ480.PFU"}, .powerLog = reboot}, " -q TZ480.PFU",
       "The device is restarting to install an update.\nNothing was changed.", updater_testing::InitialRegion()},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.device);
    auto process = Start(c.tail);
    const HWND box = WaitForMessageBox(process->ProcessId());
    ASSERT_NE(box, nullptr) << "no message box";
    const MessageBoxContents contents = ReadMessageBox(box);
    EXPECT_EQ(contents.caption, kTitle);
    EXPECT_EQ(contents.text, c.message);
    EXPECT_EQ(contents.buttons, std::vector<std::string>{"OK"});
    EXPECT_FALSE(contents.hasIcon);
    EXPECT_EQ(contents.owner, nullptr);
    ASSERT_TRUE(ClickButton(box, IDOK));
    ExpectEndsWithZero(*process);
    EXPECT_EQ(PowerLog(), c.device.powerLog);
    EXPECT_EQ(Region(), c.region);
  }
}

// A device with trusted keys: the decisions FirmLoader.exe makes through CryptoAPI, which the
// Linux firmloader repeats through libcrypto on copies of the same devices (the debug-line
// comparison), with keys made by the openssl command.
class SignedRun : public FirmLoaderRunTest {
 protected:
  void SetUp() override {
    if (GetOptions().keys.empty()) GTEST_SKIP() << "no --keys folder";
  }

  // A file of the keys folder.
  static std::string KeyFile(const std::string& name) {
    std::ifstream in(fs::path(GetOptions().keys) / name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << name;
    return text;
  }

  // The bytes of the card's standard package.
  static std::vector<std::uint8_t> PackageBytes() {
    return fwtool::BuildPackage(updater_testing::FullPackage()).Flatten();
  }

  // The signature of fixture key name over bytes, made through CryptoAPI.
  static std::vector<std::uint8_t> Signature(const std::string& key, const std::vector<std::uint8_t>& bytes) {
    auto load = crypto::PrivateKey::FromPem(KeyFile(key + ".pem"));
    EXPECT_TRUE(load.key) << load.reason;
    if (!load.key) return {};
    return load.key->Sign(crypto::Sha256::Of(bytes));
  }
};

TEST_F(SignedRun, OnlyACorrectlySignedPackageIsInstalled) {
  const std::vector<std::pair<std::string, std::string>> trusted = {{"release.pem", KeyFile("rsa2048.pub.pem")}};
  std::vector<std::uint8_t> changed = PackageBytes();
  changed[300] ^= 0x01;
  struct Case {
    const char* name;
    DevicePlan device;
    std::string message;  // empty: the update is requested
  };
  const std::string unsignedText = "Image file is not signed!\nThis device installs signed images only.";
  const std::string invalidText = "Image file signature is not valid!\nThis device installs signed images only.";
  // clang-format off
  const Case cases[] = {
      {"signed-package", {.cardPackages = {"TZ480.PFU"}, .trustedKeys = trusted,
        .cardFiles = {{"TZ480.PFU.sig", Signature("rsa2048", PackageBytes())}}}, ""},
      {"unsigned-package", {.cardPackages = {"TZ480.PFU"}, .trustedKeys = trusted}, unsignedText},
      {"package-signed-by-another-key", {.cardPackages = {"TZ480.PFU"}, .trustedKeys = trusted,
        .cardFiles = {{"TZ480.PFU.sig", Signature("other2048", PackageBytes())}}}, invalidText},
      {"package-changed-after-signing", {.cardPackages = {"TZ480.PFU"}, .trustedKeys = trusted,
        .cardFiles = {{"TZ480.PFU.sig", Signature("rsa2048", PackageBytes())}, {"TZ480.PFU", changed}}}, invalidText},
      {"truncated-signature", {.cardPackages = {"TZ480.PFU"}, .trustedKeys = trusted,
        .cardFiles = {{"TZ480.PFU.sig", std::vector<std::uint8_t>(100, 0x5A)}}}, invalidText},
      {"no-usable-key", {.cardPackages = {"TZ480.PFU"},
        .trustedKeys = {{"old.pem", KeyFile("rsa1024.pub.pem")}, {"ec.pem", KeyFile("ec.pub.pem")}},
        .cardFiles = {{"TZ480.PFU.sig", Signature("rsa2048", PackageBytes())}}}, invalidText},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.device);
    auto process = Start(" -q TZ480.PFU");
    if (c.message.empty()) {
      ExpectEndsWithZero(*process);
      EXPECT_EQ(PowerLog(), std::string(updater_testing::kRebootPowerLog));
    } else {
      const HWND box = WaitForMessageBox(process->ProcessId());
      ASSERT_NE(box, nullptr) << "no message box";
      const MessageBoxContents contents = ReadMessageBox(box);
      EXPECT_EQ(contents.caption, kTitle);
      EXPECT_EQ(contents.text, c.message);
      ASSERT_TRUE(ClickButton(box, IDOK));
      ExpectEndsWithZero(*process);
      EXPECT_EQ(PowerLog(), "");
    }
    KeepForComparison(c.name, c.device, "-q TZ480.PFU", "", process->DebugStrings());
  }
}

TEST_F(SignedRun, TheDialogShowsWhyAnUnsignedPackageIsRefused) {
  const DevicePlan recipe{.cardPackages = {"TZ480.PFU"}, .trustedKeys = {{"release.pem", KeyFile("rsa2048.pub.pem")}}};
  Build(recipe);
  auto process = Start("");
  const HWND dialog = WaitForConfirmDialog(process->ProcessId());
  ASSERT_NE(dialog, nullptr) << "dialog 101 did not appear";
  EXPECT_EQ(WindowText(GetDlgItem(dialog, kStatusTextId)),
            "Image file is not signed!\nThis device installs signed images only.");
  EXPECT_EQ(GetDlgItem(dialog, IDOK), nullptr) << "an OK button although nothing can be installed";
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  ExpectEndsWithZero(*process);
  EXPECT_EQ(PowerLog(), "");
  KeepForComparison("dialog-unsigned-package", recipe, "", "close\n", process->DebugStrings());
}

}  // namespace
}  // namespace ui_firmloader
