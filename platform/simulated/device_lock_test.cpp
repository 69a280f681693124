// The device lock keeps a second run out while the first holds it.
#include "platform/simulated/device_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "testing/test_support.h"

namespace {

using namespace std::chrono_literals;
using platform::DeviceLock;
using platform::DeviceLockResult;

TEST(DeviceLock, ASecondRunIsBusyUntilTheFirstEnds) {
  testing_support::TempDir device;
  std::string why;
  std::optional<DeviceLock> first(std::in_place);
  ASSERT_EQ(first->Acquire(device.path(), 0ms, why), DeviceLockResult::locked);

  DeviceLock second;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(second.Acquire(device.path(), 50ms, why), DeviceLockResult::busy);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);  // it waited
  EXPECT_EQ(why, "held by another run");

  first.reset();
  EXPECT_EQ(second.Acquire(device.path(), 0ms, why), DeviceLockResult::locked);
}

TEST(DeviceLock, AMissingFolderFails) {
  DeviceLock lock;
  std::string why;
  EXPECT_EQ(lock.Acquire("/nonexistent/simulated/device", 0ms, why), DeviceLockResult::failed);
  EXPECT_FALSE(why.empty());
}

}  // namespace
