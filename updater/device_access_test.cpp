// The region mapping with its cache and retry, the system-information request
// and the reboot request, against the recording device services.
#include "updater/device_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "platform/simulated/device_services_fake.h"

namespace firmloader {
namespace {

using platform::FakeDeviceServices;
using ::testing::ElementsAre;

// Converts a recorded wide debug line to UTF-8 so that std::regex can match it.
std::string Utf8(std::u16string_view text) { return platform::ToUtf8(text); }

// Each test gets a fresh recording fake and log, so the access object starts with no cached
// mapping and no recorded calls.
class DeviceAccessTest : public ::testing::Test {
 protected:
  FakeDeviceServices services;
  platform::RecordingDebugOutput debug;
  DeviceAccess access{services, debug};
};

TEST_F(DeviceAccessTest, MapsTheRegionOnceAndReturnsTheCachedPointerAfterwards) {
  PlatformSharedArgs* first = access.BspArgs_Init();
  ASSERT_NE(first, nullptr);
  // The byte is written into the fake's memory after the mapping, so reading it back as 1 shows
  // that the view reads the region as it is now.
  services.region.bytes[1472] = 1;
  EXPECT_EQ(first->NewLcdPanel(), 1u);  // the view reads the mapped region
  EXPECT_EQ(access.BspArgs_Init(), first);
  // Only one mapping call is recorded for two BspArgs_Init calls, and it uses the header's
  // physical address, the region size and caching off.
  EXPECT_EQ(services.calls, std::vector<std::string>{"MmMapIoSpace 0x80100000 1776 uncached"});
  EXPECT_TRUE(debug.lines.empty());
}

TEST_F(DeviceAccessTest, FailedMappingLogsAndIsTriedAgainByTheNextCall) {
  services.mapSucceeds = false;
  EXPECT_EQ(access.BspArgs_Init(), nullptr);
  ASSERT_EQ(debug.lines.size(), 1u);
  // The empty first argument of the error format leaves the line starting with a space before the
  // function name, which the pattern expects.
  EXPECT_TRUE(std::regex_match(
      Utf8(debug.lines[0]),
      std::regex(R"( BspArgs_Init\(\)\|\d+\|ERROR\|Failed to MmMapIoSpace\(PLAT_SHARE_ARGS_PA_START\)\r\n)")))
      << Utf8(debug.lines[0]);

  services.mapSucceeds = true;
  EXPECT_NE(access.BspArgs_Init(), nullptr);
  // Two mapping calls in all, the failed one and the retry, so the failure cached nothing.
  EXPECT_EQ(services.calls.size(), 2u);
}

TEST_F(DeviceAccessTest, ReadsTheRunningFirmwaresBlockAndClosesTheDriver) {
  std::vector<std::uint8_t> answer(880);
  // Each byte holds its own index, so any shift or truncation of the copied answer makes the
  // comparison fail.
  for (std::size_t i = 0; i < answer.size(); ++i) answer[i] = static_cast<std::uint8_t>(i);
  services.sysinfoAnswer = answer;
  ImageInfoBlock block;
  access.ReadCurrentImageInfo(block);
  EXPECT_TRUE(std::equal(answer.begin(), answer.end(), block.bytes.begin()));
  EXPECT_THAT(services.calls,
              ElementsAre("CreateFile MIS1: 0xC0000000 3 3", "DeviceIoControl 0xFFFF20B0 in=0 out=880", "CloseHandle"));
  EXPECT_TRUE(debug.lines.empty());
}

TEST_F(DeviceAccessTest, DriverThatCannotBeOpenedLogsTheErrorAndLeavesTheBlock) {
  // Each failure handle runs on its own fake and log, so the recorded calls and lines of the two
  // runs do not mix.
  for (const platform::DeviceHandle failure : {platform::kInvalidDeviceHandle, platform::kNullDeviceHandle}) {
    SCOPED_TRACE(failure);
    FakeDeviceServices device;
    platform::RecordingDebugOutput log;
    DeviceAccess a(device, log);
    device.createFileResult = failure;
    device.failureError = 55;
    ImageInfoBlock block;
    // Prefilling with 0x5A tells an untouched block apart from a zero-filled one.
    block.bytes.fill(0x5A);
    a.ReadCurrentImageInfo(block);
    EXPECT_EQ(block.bytes[0], 0x5A);
    // Only the open is recorded: after a failed open neither the request nor CloseHandle follows.
    EXPECT_EQ(device.calls, std::vector<std::string>{"CreateFile MIS1: 0xC0000000 3 3"});
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(Utf8(log.lines[0]),
                                 std::regex(R"(\[FirmLoader\] \|\d+\| CreateFile\('MIS1:'\) Failed!\(errno=55\)\r\n)")))
        << Utf8(log.lines[0]);
  }
}

TEST_F(DeviceAccessTest, FailedRequestLogsTheErrorAndStillClosesTheDriver) {
  services.failureError = 31;
  ImageInfoBlock block;
  access.ReadCurrentImageInfo(block);
  // With the request failing (errno 31), the block keeps its default bytes and CloseHandle is
  // still recorded after the request.
  EXPECT_EQ(block.bytes, ImageInfoBlock{}.bytes);
  EXPECT_THAT(services.calls,
              ElementsAre("CreateFile MIS1: 0xC0000000 3 3", "DeviceIoControl 0xFFFF20B0 in=0 out=880", "CloseHandle"));
  ASSERT_EQ(debug.lines.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      Utf8(debug.lines[0]),
      std::regex(R"(\[FirmLoader\] \|\d+\| DeviceIoControl\(IOCTL_MIS_SYSINFO_REQUEST\) Failed!\(errno=31\)\r\n)")))
      << Utf8(debug.lines[0]);
}

TEST_F(DeviceAccessTest, RebootIssuesThePreRebootRequestThenTheForcedReboot) {
  access.RebootForUpdate();
  // The pre-reboot request carries four input bytes holding 1 and no output, and it comes before
  // the forced reboot.
  EXPECT_THAT(services.calls, ElementsAre("KernelIoControl 0x01013EB0 in=4:1 out=0",
                                          "SetSystemPowerState reboot 0x00800000 0x00001000"));
}

}  // namespace
}  // namespace firmloader
