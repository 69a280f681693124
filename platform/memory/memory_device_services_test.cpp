/*
 * Tests MemoryDeviceServices through the base class's public calls: mapping, reading and writing
 * the shared region, losing it during a run, and the MIS1 device, reboot and power-log path. Each
 * test builds its own device and seeds its files with SetFile.
 */
#include "platform/memory/memory_device_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/device_shared_args.h"

namespace platform {
namespace {

// The size each map call asks for; the seeded region file must match it exactly.
constexpr std::uint32_t kRegionSize = 1776;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(MemoryDeviceServicesTest, TheRegionIsTheFilesBytesAndItsChangesAreKept) {
  // Both modes write the region. A dry run records the change and later reads see it, but the held
  // file keeps its zero.
  for (const bool dryRun : {false, true}) {
    SCOPED_TRACE(dryRun);
    MemoryDeviceServices device(dryRun);
    device.SetFile(kSimSharedArgsFile, std::vector<std::uint8_t>(kRegionSize, 0));
    SharedRegion* region = device.MmMapIoSpace(kSharedArgsPhysicalAddress, kRegionSize, false);
    ASSERT_NE(region, nullptr);
    const std::uint8_t word[] = {1, 0, 0, 0};
    // 4 bytes at 1764 end at 1768, inside the 1776-byte region.
    ASSERT_TRUE(region->Write(1764, word));
    std::uint8_t back[4] = {};
    ASSERT_TRUE(region->Read(1764, back));
    EXPECT_EQ(back[0], 1) << "later reads see the write, also in a dry run";
    ASSERT_EQ(device.RegionChanges().size(), 1u);
    EXPECT_EQ(device.RegionChanges()[0].offset, 1764u);
    // The held byte changes only when the run is not a dry run.
    EXPECT_EQ(device.File(kSimSharedArgsFile)->at(1764), dryRun ? 0 : 1);
  }
}

TEST(MemoryDeviceServicesTest, ARegionThatCannotBeUsedIsNotMappedOrIsLost) {
  MemoryDeviceServices missing;
  // With no region file the map fails; the next two cases fail on a read-only file and on a file
  // one byte too long.
  EXPECT_EQ(missing.MmMapIoSpace(kSharedArgsPhysicalAddress, kRegionSize, false), nullptr);
  MemoryDeviceServices readOnly;
  readOnly.SetFile(kSimSharedArgsFile, std::vector<std::uint8_t>(kRegionSize, 0));
  readOnly.regionWritable = false;
  EXPECT_EQ(readOnly.MmMapIoSpace(kSharedArgsPhysicalAddress, kRegionSize, false), nullptr);
  MemoryDeviceServices wrongSize;
  wrongSize.SetFile(kSimSharedArgsFile, std::vector<std::uint8_t>(kRegionSize + 1, 0));
  EXPECT_EQ(wrongSize.MmMapIoSpace(kSharedArgsPhysicalAddress, kRegionSize, false), nullptr);

  MemoryDeviceServices losing;
  losing.SetFile(kSimSharedArgsFile, std::vector<std::uint8_t>(kRegionSize, 0));
  // The first read passes and the second fails, after which the device reports the region lost and
  // has recorded one note.
  losing.loseRegionAtCheck = 2;
  SharedRegion* region = losing.MmMapIoSpace(kSharedArgsPhysicalAddress, kRegionSize, false);
  ASSERT_NE(region, nullptr);
  std::uint8_t byte[1];
  EXPECT_TRUE(region->Read(0, byte));
  EXPECT_FALSE(region->Read(0, byte));
  EXPECT_TRUE(losing.RegionLost());
  EXPECT_EQ(losing.Notes().size(), 1u);
}

TEST(MemoryDeviceServicesTest, ARebootLeavesTheDeviceRestartingUntilItsStart) {
  MemoryDeviceServices device;
  device.SetFile(kSimMis1File, Bytes("info"));
  const DeviceHandle handle =
      device.CreateDeviceFile(kMis1DeviceName, kGenericReadWrite, kShareReadWrite, kOpenExisting);
  std::uint8_t answer[4];
  // The seeded "info" is 4 bytes, which fits the 4-byte answer buffer.
  EXPECT_TRUE(device.DeviceIoControl(handle, kIoctlMisSysinfoRequest, nullptr, 0, answer, 4));
  device.CloseHandle(handle);

  EXPECT_FALSE(device.Restarting());
  EXPECT_EQ(device.SetSystemPowerState(u"reboot", kPowerStateReset, kPowerForce), 0u);
  EXPECT_TRUE(device.Restarting());
  std::string why;
  ASSERT_TRUE(device.RecordStart(why));
  EXPECT_FALSE(device.Restarting());
  // The log holds the power request and then the start, each ending in a newline.
  EXPECT_EQ(device.File(kSimPowerLogFile), Bytes("SetSystemPowerState reboot 0x00800000 0x00001000\nDevice started\n"));

  MemoryDeviceServices full;
  // With appends refused, the reboot request returns nonzero; it is kept in PowerRequests but is
  // not counted as recorded.
  full.powerLogWritable = false;
  EXPECT_NE(full.SetSystemPowerState(u"reboot", kPowerStateReset, kPowerForce), 0u);
  EXPECT_FALSE(full.PowerRequestsRecorded());
  EXPECT_EQ(full.PowerRequests().size(), 1u);
}

}  // namespace
}  // namespace platform
