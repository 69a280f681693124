// The device lock keeps a second run out while the first holds it, on both hosts.
#include "platform/simulated/device_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/simulated/device_services_simulated.h"
#include "testing/test_support.h"

namespace {

using namespace std::chrono_literals;
using platform::DeviceLock;
using platform::DeviceLockResult;

TEST(DeviceLock, ASecondRunIsBusyUntilTheFirstEnds) {
  testing_support::TempDir device;
  device.Write(platform::kSimSharedArgsFile, std::string(1776, 'x'));
  std::string why;
  std::optional<DeviceLock> first(std::in_place);
  ASSERT_EQ(first->Acquire(device.path(), 0ms, why), DeviceLockResult::locked) << why;

  DeviceLock second;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(second.Acquire(device.path(), 50ms, why), DeviceLockResult::busy);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);  // it waited
  EXPECT_EQ(why, "held by another run");

  // The lock bars no read or write of the region's bytes.
  platform::SimulatedDeviceServices services(device.path());
  platform::SharedRegion* region = services.MmMapIoSpace(0x80100000u, 1776, false);
  ASSERT_NE(region, nullptr);
  EXPECT_TRUE(region->Write(1775, std::vector<std::uint8_t>{0x42}));
  EXPECT_EQ(device.Read(platform::kSimSharedArgsFile).back(), '\x42');

  first.reset();
  EXPECT_EQ(second.Acquire(device.path(), 0ms, why), DeviceLockResult::locked);
  EXPECT_EQ(device.Read(platform::kSimSharedArgsFile).size(), 1776u);  // the lock adds no byte
}

TEST(DeviceLock, WithoutARegionFileThereIsNothingToLock) {
  testing_support::TempDir device;
  DeviceLock lock;
  std::string why;
  EXPECT_EQ(lock.Acquire(device.path(), 0ms, why), DeviceLockResult::noRegion);
  EXPECT_NE(why.find("shared_args.bin"), std::string::npos) << why;
  DeviceLock missingFolder;
  EXPECT_EQ(missingFolder.Acquire(device.Join("missing"), 0ms, why), DeviceLockResult::noRegion);
}

}  // namespace
