// firmloader's run on a device held in memory, through the same code as on a
// device folder: the region's fields, power.log, the exit status and the report.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "firmloader_cli/cli_options.h"
#include "firmloader_cli/exit_status.h"
#include "firmloader_cli/program.h"
#include "fwimage/builder.h"
#include "platform/memory/memory_device_file_system.h"
#include "platform/memory/memory_device_services.h"
#include "testing/json_check.h"
#include "updater/platform_shared_args.h"

namespace firmloader {
namespace {

namespace layout = shared_args_layout;
using Bytes = std::vector<std::uint8_t>;

// An image of type holding only what a package's validation reads.
fwtool::FileImage SmallImage(fwtool::ImageType type) {
  fwtool::ImageRecipe recipe;
  recipe.type = type;
  recipe.size = 1136;
  return fwtool::BuildImage(recipe);
}

// A package of three small images, as FirmLoader accepts it on a device of revision 11.
Bytes Package() {
  // The package holds SBOOT, EBOOT and NK; Flatten gives the bytes the file on the card holds.
  fwtool::PackageRecipe recipe;
  recipe.sboot = SmallImage(fwtool::ImageType::sboot);
  recipe.eboot = SmallImage(fwtool::ImageType::eboot);
  recipe.nk = SmallImage(fwtool::ImageType::nk);
  return fwtool::BuildPackage(recipe).Flatten();
}

// status stays -1 only if the run never sets it; region and powerLog are empty when the device
// holds no such file, as power.log in a dry run.
struct RunResult {
  int status = -1;
  std::string out;
  std::optional<Bytes> region, powerLog;
};

// The region starts all zero, so any nonzero byte afterwards was written by the run. When
// restarting is set, power.log already ends with a reboot request, and the device counts as
// restarting.
RunResult RunQuiet(bool dryRun, bool restarting) {
  platform::MemoryDeviceServices device(dryRun);
  device.SetFile(platform::kSimSharedArgsFile, Bytes(platform::kSharedArgsSize, 0));
  if (restarting) {
    const std::string line = "SetSystemPowerState reboot 0x00800000 0x00001000\n";
    device.SetFile(platform::kSimPowerLogFile, Bytes(line.begin(), line.end()));
  }
  platform::MemoryDeviceFileSystem files;
  files.Add(platform::kMemoryCardFolder, u"TZ480.PFU", Package());
  CliOptions options;
  options.commandLine = u"-q TZ480.PFU";
  options.json = true;
  options.dryRun = dryRun;
  std::istringstream in;
  RunResult run;
  std::string err;
  // The terminal flags keep their false defaults; the standard error text is collected but not
  // checked.
  const ProgramIo io{&in, [&](std::string_view text) { run.out += text; }, [&](std::string_view text) { err += text; }};
  run.status = RunOnDevice(options, device, files, io);
  run.region = device.File(platform::kSimSharedArgsFile);
  run.powerLog = device.File(platform::kSimPowerLogFile);
  return run;
}

// Little-endian: bytes 01 40 00 00 give 0x4001. The fourth byte is cast before its shift so that a
// byte of 0x80 or more is shifted as unsigned rather than into an int's sign bit.
std::uint32_t Le32(const Bytes& bytes, std::size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// From a zeroed region, updateFlags holds exactly the quiet flag, and the ten compared bytes show
// the name is stored with its terminating zero. power.log gains the pre-reboot call before the
// reboot line.
TEST(RunOnAMemoryDevice, AQuietUpdateLeavesItsRequestAndReboots) {
  const RunResult run = RunQuiet(false, false);
  EXPECT_EQ(run.status, kExitUpdateRequested);
  ASSERT_TRUE(run.region);
  EXPECT_EQ(Le32(*run.region, layout::kUpdateFlags), UPDATE_FLAG_QUIET);
  EXPECT_EQ(std::string(run.region->begin() + layout::kPfuFileName, run.region->begin() + layout::kPfuFileName + 10),
            std::string("TZ480.PFU\0", 10));
  const std::string log = "KernelIoControl IOCTL_HAL_PRE_REBOOT 1\nSetSystemPowerState reboot 0x00800000 0x00001000\n";
  EXPECT_EQ(run.powerLog, Bytes(log.begin(), log.end()));
  EXPECT_EQ(testing_support::JsonError(run.out), "");
  EXPECT_NE(run.out.find("\"rebootRequested\":true,\"rebootRecorded\":true"), std::string::npos);
}

// A dry run writes neither the region nor power.log, yet its JSON report still lists the change it
// would make at offset 1504. A restarting device ends with kExitBusy before any report is written.
TEST(RunOnAMemoryDevice, ADryRunOrARestartingDeviceChangesNothing) {
  const RunResult dry = RunQuiet(true, false);
  EXPECT_EQ(dry.status, kExitUpdateRequested);
  EXPECT_EQ(dry.region, Bytes(platform::kSharedArgsSize, 0));
  EXPECT_FALSE(dry.powerLog);
  EXPECT_NE(dry.out.find("\"regionChanges\":[{\"offset\":1504"), std::string::npos) << dry.out;

  const RunResult restarting = RunQuiet(false, true);
  EXPECT_EQ(restarting.status, kExitBusy);
  EXPECT_EQ(restarting.region, Bytes(platform::kSharedArgsSize, 0));
  EXPECT_TRUE(restarting.out.empty());
}

}  // namespace
}  // namespace firmloader
