// firmloader run in-process: the exit status and summary line of each ending,
// the device's lock and restart, the prompt on a terminal, and the JSON report
// whatever bytes the information blocks hold.
#include "firmloader_cli/program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "firmloader_cli/exit_status.h"
#include "platform/simulated/device_lock.h"
#include "platform/simulated/device_services_simulated.h"
#include "testing/json_check.h"
#include "testing/test_device.h"
#include "testing/test_support.h"

namespace firmloader {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using updater_testing::FullPackage;
using updater_testing::TestDevice;

// Collects one in-process run: the exit status RunFirmloader returns, and everything written to
// standard output and standard error, appended in the order it was written.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Prepends --device and the test device's folder, so every run targets that device whatever else
// is given. input is fed as standard input, and terminal tells the program it reads from a
// terminal, which turns on the action prompt. The output lambdas capture o by reference and are
// only called during RunFirmloader, before o is returned.
Outcome RunOn(const TestDevice& device, std::vector<std::string> args, const std::string& input = "",
              bool terminal = false) {
  args.insert(args.begin(), {"--device", device.path()});
  std::istringstream in(input);
  Outcome o;
  ProgramIo io;
  io.in = &in;
  io.out = [&](std::string_view text) { o.out += text; };
  io.err = [&](std::string_view text) { o.err += text; };
  io.inTerminal = terminal;
  o.status = RunFirmloader(args, io);
  return o;
}

// The last line of a text without its line end.
std::string LastLine(const std::string& text) {
  // end drops one trailing line end. For "a\nb\n" (size 4), end is 3, the search for the previous
  // line end starts at index 2 and finds index 1, and substr(2, 1) gives "b". With no earlier line
  // end, as in "abc", start is npos and the whole text up to end is kept. An empty text gives "".
  const std::size_t end = text.size() - (text.ends_with('\n') ? 1 : 0);
  const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// Each case prepares a fresh device and runs once. It checks the exit status, printing standard
// error on a mismatch, and checks the summary, which must be the last line of standard output.
TEST(RunFirmloader, EachEndingHasItsExitStatusAndSummary) {
  // Only the hardware revision is set and the other block fields keep their defaults, so the
  // revision gate is what refuses this package.
  fwtool::BlockFields revision12;
  revision12.hwRevision = "12";
  struct Case {
    const char* what;
    std::function<void(const TestDevice&)> prepare;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string summary;  // the last line of standard output
  };
  // Inputs are dialog actions, one per line: "ok\nyes\n" accepts the offer, and "ok\nno\nclose\n"
  // declines it, so the dialog ends with result 0. The region cases add no package, because the
  // unusable region is what the summary reports, ahead of any scan reason.
  const Case cases[] = {
      {"a quiet update",
       [](const TestDevice& d) { d.AddPackageToCard("TZ480.PFU"); },
       {"-c", "-q TZ480.PFU"},
       "",
       kExitUpdateRequested,
       "update requested: TZ480.PFU (quiet); the device restarts to install it"},
      {"an accepted offer",
       [](const TestDevice& d) { d.AddPackageToCard("TZ480.PFU"); },
       {},
       "ok\nyes\n",
       kExitUpdateRequested,
       "update requested: TZ480.PFU; the device restarts to install it"},
      {"a dry run",
       [](const TestDevice& d) { d.AddPackageToCard("TZ480.PFU"); },
       {"-nc", "-q TZ480.PFU"},
       "",
       kExitUpdateRequested,
       "update would be requested: TZ480.PFU (quiet); dry run: nothing was written"},
      {"a declined offer",
       [](const TestDevice& d) { d.AddPackageToCard("TZ480.PFU"); },
       {},
       "ok\nno\nclose\n",
       kExitNoUpdate,
       "no update: the update was offered and not accepted (the dialog ended with result 0)"},
      {"a package of hardware revision 12",
       [&](const TestDevice& d) { d.AddPackageToCard("TZ412.PFU", FullPackage(revision12)); },
       {"--cmdline=-q TZ412.PFU"},
       "",
       kExitNoUpdate,
       "no update: the package's hardware revision 12 is not one of 10, 11"},
      {"no region",
       [](const TestDevice& d) { d.RemoveSharedArgs(); },
       {"-c", "-q TZ480.PFU"},
       "",
       kExitRegionUnusable,
       "no update: the shared-arguments region cannot be used: shared_args.bin: No such file or directory"},
      {"a region of another size",
       [](const TestDevice& d) { d.WriteSharedArgs(std::vector<std::uint8_t>(1775)); },
       {},
       "",
       kExitRegionUnusable,
       "no update: the shared-arguments region cannot be used: shared_args.bin holds 1775 bytes; the region is "
       "1776 bytes"},
      {"a read-only region",
       [](const TestDevice& d) { testing_support::MakeReadOnly(d.Join(platform::kSimSharedArgsFile)); },
       {},
       "",
       kExitRegionUnusable,
       "no update: the shared-arguments region cannot be used: shared_args.bin: read-only (no write permission)"},
      {"the start of a running device",
       [](const TestDevice&) {},
       {"--start"},
       "",
       0,
       "the device is running: no start to record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new TestDevice per case keeps one case's card files and region changes out of the next
    // case.
    TestDevice device;
    c.prepare(device);
    const Outcome o = RunOn(device, c.args, c.input);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_EQ(LastLine(o.out), c.summary);
  }
}

TEST(RunFirmloader, ABusyOrRestartingDeviceIsLeftAlone) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  const auto region = device.SharedArgs();
  {
    // Holding the device lock from the test makes the runs below see a busy device. The zero
    // timeout makes the acquire succeed or fail at once.
    platform::DeviceLock held;
    std::string why;
    ASSERT_EQ(held.Acquire(device.path(), std::chrono::milliseconds(0), why), platform::DeviceLockResult::locked);
    // With the lock held and -w 0, the run ends with kExitBusy. It prints nothing on standard
    // output and exactly one line on standard error. The --start run checks the joined spelling
    // -w0 as well.
    const Outcome busy = RunOn(device, {"-w", "0", "-c", "-q TZ480.PFU"});
    EXPECT_EQ(busy.status, kExitBusy);
    EXPECT_EQ(busy.out, "");
    EXPECT_EQ(busy.err, "firmloader: device busy\n");
    EXPECT_EQ(RunOn(device, {"-w0", "--start"}).status, kExitBusy);
  }
  // After the lock's scope ends, the region and the power log must be unchanged, because a busy
  // run writes neither.
  EXPECT_EQ(device.SharedArgs(), region);
  EXPECT_EQ(device.PowerLog(), "");

  // A power log holding a reboot makes the device count as restarting. The update run is then
  // refused as busy and leaves the region alone until --start records the start. The dry run must
  // leave the log exactly as written.
  const std::string rebooted = updater_testing::kRebootPowerLog;
  std::ofstream(device.Join(platform::kSimPowerLogFile)) << rebooted;
  const Outcome restarting = RunOn(device, {"-c", "-q TZ480.PFU"});
  EXPECT_EQ(restarting.status, kExitBusy);
  EXPECT_EQ(device.SharedArgs(), region);
  const Outcome dryStart = RunOn(device, {"--start", "--dry-run"});
  EXPECT_EQ(dryStart.out, "dry run: the start of the device would be recorded in power.log\n");
  EXPECT_EQ(device.PowerLog(), rebooted);
  // Once the start is recorded, the same update command that was refused above requests the
  // update.
  EXPECT_EQ(RunOn(device, {"--start"}).status, 0);
  EXPECT_EQ(RunOn(device, {"-c", "-q TZ480.PFU"}).status, kExitUpdateRequested);
}

TEST(RunFirmloader, UsageErrorsHelpAndVersion) {
  TestDevice device;
  // Unknown options, and --start combined with a command line, both end with kExitUsage. Help must
  // begin with the usage line, and the version must be exactly three dot-separated numbers.
  const Outcome bogus = RunOn(device, {"--bogus"});
  EXPECT_EQ(bogus.status, kExitUsage);
  EXPECT_EQ(bogus.err, "firmloader: unknown option '--bogus'\nTry 'firmloader --help' for more information.\n");
  const Outcome startWithCommandLine = RunOn(device, {"--start", "-c", "-q X.PFU"});
  EXPECT_EQ(startWithCommandLine.status, kExitUsage);
  EXPECT_EQ(RunOn(device, {"--help"}).out.rfind("Usage: firmloader ", 0), 0u);
  EXPECT_THAT(RunOn(device, {"--version"}).out, ::testing::MatchesRegex("firmloader [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

// Read from a terminal, the dialog names the actions before it reads the first.
TEST(RunFirmloader, OnATerminalTheActionsAreNamedFirst) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  // Only close is typed, so the output must hold the prompt naming ok and close, then "> " and the
  // action read, and no update follows.
  const Outcome o = RunOn(device, {}, "close\n", /*terminal=*/true);
  EXPECT_THAT(o.out, HasSubstr("Type one action per line and press Enter: ok, close (the end of input closes the "
                               "dialog):\n> close\n"));
}

// Texts of each field of an information block, every byte from 0x80 to 0xFF among them.
fwtool::BlockFields HighBytes(bool magicToo) {
  // next carries on across fields, so each field starts where the previous one stopped. hwRevision
  // gets 0x80..0x93 and osMinor gets 0x94..0xA7, and after 0xFF the count wraps back to 0x80. No
  // field holds an ASCII byte.
  unsigned next = 0x80;
  const auto text = [&](std::size_t length) {
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) {
      bytes.push_back(static_cast<char>(next));
      next = next == 0xFF ? 0x80 : next + 1;
    }
    return bytes;
  };
  fwtool::BlockFields fields;
  fields.hwRevision = text(20);
  fields.osMinor = text(20);
  fields.ebootMinor = text(20);
  fields.sbootMinor = text(20);
  fields.osSuffix = text(5);
  fields.sbootSuffix = text(5);
  fields.ebootSuffix = text(5);
  // The magic text takes high bytes only when asked, so the report test covers both the default
  // magic and a magic of high bytes.
  if (magicToo) fields.magic = text(14);
  return fields;
}

// Whatever the blocks of the running firmware, the packages and the images hold, the report
// is JSON in valid UTF-8.
TEST(RunFirmloader, TheReportIsValidJsonWhateverTheBlocksHold) {
  // This makes eight runs: each mix of magic, old or new display panel, and an interactive offer
  // or a quiet command line. The same high-byte fields go into the running firmware's block, the
  // package and both images, so each place the report quotes them is covered. A non-empty
  // JsonError is printed with the output.
  for (const bool magicToo : {false, true}) {
    for (const std::uint32_t panel : {0u, 1u}) {
      for (const char* commandLine : {"", "-q TZ480.PFU"}) {
        SCOPED_TRACE(std::string(magicToo ? "magic too, " : "") + "panel " + std::to_string(panel) + ", '" +
                     commandLine + "'");
        TestDevice device;
        device.SetNewLcdPanel(panel);
        const fwtool::BlockFields high = HighBytes(magicToo);
        device.WriteMis1(high);
        device.AddPackageToCard("TZ480.PFU", FullPackage(high));
        device.AddImageToCard("NK.OUT", updater_testing::Image(fwtool::ImageType::nk, high));
        device.AddImageToCard("EBOOT.OUT", updater_testing::Image(fwtool::ImageType::eboot, high));
        const Outcome o = RunOn(device, {"--json", "--cmdline", commandLine}, "ok\nyes\n");
        EXPECT_EQ(testing_support::JsonError(o.out), "") << o.out;
      }
    }
  }
}

// The OS version a refusal for the new display panel quotes comes from the block byte for byte.
TEST(RunFirmloader, AVersionTextWithAByteThatIsNotUtf8) {
  TestDevice device;
  device.SetNewLcdPanel(1);
  fwtool::BlockFields version;
  // "C\x80" holds a byte that is not valid UTF-8 on its own. The refusal must quote it as \x80 in
  // the human summary, and in the JSON report, where its backslash and quotes are escaped once
  // more.
  version.osSuffix = "C\x80";
  device.AddImageToCard("NK.OUT", updater_testing::Image(fwtool::ImageType::nk, version));
  const Outcome json = RunOn(device, {"--json"});
  EXPECT_EQ(testing_support::JsonError(json.out), "") << json.out;
  EXPECT_THAT(json.out, HasSubstr(R"(and the image holds OS \"11.05.C\\x80\"")"));
  const Outcome human = RunOn(device, {});
  EXPECT_THAT(human.out, EndsWith("no update: nothing can be installed: NK.OUT: the device has the new display "
                                  "panel, which needs OS 11.05 C2 or later, and the image holds OS "
                                  "\"11.05.C\\x80\"\n"));
}

}  // namespace
}  // namespace firmloader
