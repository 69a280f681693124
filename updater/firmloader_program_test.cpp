// A region that stops being usable during the run: whenever a read or write of
// it fails, the run makes no later device request, says so once, and reports it.
#include "updater/firmloader_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/device/debug_output.h"
#include "platform/device/device_file_system_posix.h"
#include "platform/simulated/device_services_fake.h"
#include "testing/test_device.h"
#include "updater/dialog_contents.h"

namespace firmloader {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Message boxes are kept; the dialog accepts the update (OK, then Yes).
class AcceptingFrontEnd : public FrontEnd {
 public:
  int ShowMessageBox(std::u16string_view text, std::u16string_view /*caption*/, MessageBoxButtons buttons) override {
    boxes.emplace_back(text);
    return buttons == MessageBoxButtons::yesNo ? kIdYes : kIdOk;
  }
  int RunConfirmDialog(ConfirmDialog& dialog) override {
    DialogContents window([this](std::u16string_view text, std::u16string_view caption, MessageBoxButtons buttons) {
      return ShowMessageBox(text, caption, buttons);
    });
    dialog.Procedure(window, kWmInitDialog, 0, 0);
    dialog.Procedure(window, kWmCommand, static_cast<std::uintptr_t>(kIdOk), 0);
    return window.Result().value_or(0);
  }
  std::vector<std::u16string> boxes;
};

struct LostRun {
  RunSummary summary;
  std::vector<std::u16string> boxes;
  std::vector<std::string> calls;     // the device requests made
  std::vector<std::string> accesses;  // the region's reads and writes, the failed ones included
};

// One run on a device with a usable package whose region fails from access failFrom on (0: never).
LostRun RunWithRegionFailingFrom(std::u16string_view commandLine, int failFrom) {
  updater_testing::TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  platform::FakeDeviceServices services;
  services.region.failFromAccess = failFrom;
  platform::PosixDeviceFileSystem files(device.CardFolder(), device.RootFolder());
  platform::RecordingDebugOutput debug;
  AcceptingFrontEnd frontEnd;
  FirmLoaderProgram program({services, files, debug, frontEnd});
  EXPECT_EQ(program.Run(commandLine), 0);
  return {program.Summary(), frontEnd.boxes, services.calls, services.region.accesses};
}

bool RebootRequested(const std::vector<std::string>& calls) {
  return std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
    return call.starts_with("KernelIoControl") || call.starts_with("SetSystemPowerState");
  });
}

TEST(RegionLostDuringTheRun, NoDeviceRequestFollowsAndTheMessageIsShownOnce) {
  for (const std::u16string commandLine : {u"-q TZ480.PFU", u""}) {
    SCOPED_TRACE(commandLine.empty() ? "interactive" : "quiet");
    // Every access of an accepted run, in turn, is the first to fail.
    const LostRun clean = RunWithRegionFailingFrom(commandLine, 0);
    ASSERT_TRUE(clean.summary.rebootRequested);
    ASSERT_GE(clean.accesses.size(), 2u);
    EXPECT_FALSE(clean.summary.regionUnusable);
    for (int failFrom = 1; failFrom <= static_cast<int>(clean.accesses.size()); ++failFrom) {
      SCOPED_TRACE(clean.accesses[static_cast<std::size_t>(failFrom - 1)]);
      const LostRun run = RunWithRegionFailingFrom(commandLine, failFrom);
      EXPECT_FALSE(run.summary.rebootRequested);
      EXPECT_FALSE(RebootRequested(run.calls));
      EXPECT_TRUE(run.summary.regionUnusable);
      EXPECT_EQ(std::count(run.boxes.begin(), run.boxes.end(), std::u16string(kRegionLost)), 1);
    }
  }
}

TEST(RegionLostDuringTheRun, AQuietRunStopsBeforeActingOnItsScan) {
  // The first access is the clearing of pfuFileName: the run stops before it reads the command line.
  const LostRun atStart = RunWithRegionFailingFrom(u"-q NONE.PFU", 1);
  EXPECT_EQ(atStart.summary.mode, RunMode::stopped);
  EXPECT_FALSE(atStart.summary.scanOutcome);
  EXPECT_EQ(atStart.boxes, std::vector<std::u16string>{std::u16string(kRegionLost)});
  // Lost during the scan: no "Could Not Find Image File!" drawn from what it could not read.
  const LostRun inScan = RunWithRegionFailingFrom(u"-q NONE.PFU", 3);
  EXPECT_TRUE(inScan.summary.scanOutcome);
  EXPECT_EQ(inScan.boxes, std::vector<std::u16string>{std::u16string(kRegionLost)});
}

}  // namespace
}  // namespace firmloader
