// The simulated device: region mapping over shared_args.bin, the "MIS1:"
// answer from mis1.bin and the reboot requests in power.log.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/simulated/device_services_simulated.h"
#include "platform/simulated/device_services_simulated_text.h"
#include "testing/test_support.h"

namespace {

using platform::SimulatedDeviceServices;
using testing_support::TempDir;

class SimulatedDeviceTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(SimulatedDeviceTest, MapsSharedArgsSoThatWritesLandInTheFile) {
  dir.Write(platform::kSimSharedArgsFile, testing_support::PatternBytes(1776, 7));
  {
    SimulatedDeviceServices device(dir.path());
    auto* region = static_cast<unsigned char*>(device.MmMapIoSpace(0x80100000u, 1776, false));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(region), 1776), testing_support::PatternBytes(1776, 7));
    region[1764] = 0xAB;
    region[1775] = 0xCD;
  }
  std::string expected = testing_support::PatternBytes(1776, 7);
  expected[1764] = static_cast<char>(0xAB);
  expected[1775] = static_cast<char>(0xCD);
  EXPECT_EQ(dir.Read(platform::kSimSharedArgsFile), expected);
}

TEST_F(SimulatedDeviceTest, MappingFailsWithoutARegionOfTheRightSize) {
  struct Case {
    const char* name;
    int fileSize;  // -1: no file
    std::uint64_t address;
  };
  const Case cases[] = {
      {"missing file", -1, 0x80100000u},
      {"one byte short", 1775, 0x80100000u},
      {"one byte long", 1777, 0x80100000u},
      {"empty file", 0, 0x80100000u},
      {"other physical address", 1776, 0x80200000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir device;
    if (c.fileSize >= 0) {
      device.Write(platform::kSimSharedArgsFile, std::string(static_cast<std::size_t>(c.fileSize), 'x'));
    }
    SimulatedDeviceServices services(device.path());
    EXPECT_EQ(services.MmMapIoSpace(c.address, 1776, false), nullptr);
    if (c.fileSize >= 0) {
      EXPECT_EQ(device.Read(platform::kSimSharedArgsFile).size(), static_cast<std::size_t>(c.fileSize));
    }
  }
}

TEST_F(SimulatedDeviceTest, Mis1AnswersTheFileOrFailsLikeCreateFile) {
  SimulatedDeviceServices device(dir.path());
  EXPECT_EQ(device.CreateDeviceFile(u"MIS1:", platform::kGenericReadWrite, 3, 3), platform::kInvalidDeviceHandle);
  EXPECT_EQ(device.GetLastError(), 2u);  // no such file

  dir.Write(platform::kSimMis1File, testing_support::PatternBytes(880, 3));
  const platform::DeviceHandle handle = device.CreateDeviceFile(u"MIS1:", platform::kGenericReadWrite, 3, 3);
  ASSERT_NE(handle, platform::kInvalidDeviceHandle);
  ASSERT_NE(handle, platform::kNullDeviceHandle);
  std::array<char, 880> answer{};
  ASSERT_TRUE(device.DeviceIoControl(handle, platform::kIoctlMisSysinfoRequest, nullptr, 0, answer.data(), 880));
  EXPECT_EQ(std::string(answer.data(), answer.size()), testing_support::PatternBytes(880, 3));

  // Another request code, or a buffer of another size, fails and leaves the buffer alone.
  std::array<char, 880> untouched{};
  EXPECT_FALSE(device.DeviceIoControl(handle, 0x12345678u, nullptr, 0, untouched.data(), 880));
  EXPECT_FALSE(device.DeviceIoControl(handle, platform::kIoctlMisSysinfoRequest, nullptr, 0, untouched.data(), 879));
  EXPECT_EQ(untouched, (std::array<char, 880>{}));
  device.CloseHandle(handle);
  EXPECT_FALSE(device.DeviceIoControl(handle, platform::kIoctlMisSysinfoRequest, nullptr, 0, answer.data(), 880));

  // Any other driver name is unknown.
  EXPECT_EQ(device.CreateDeviceFile(u"MIS2:", platform::kGenericReadWrite, 3, 3), platform::kInvalidDeviceHandle);
}

TEST_F(SimulatedDeviceTest, AnswerOfTheWrongSizeFailsTheRequest) {
  dir.Write(platform::kSimMis1File, std::string(100, 'x'));
  SimulatedDeviceServices device(dir.path());
  const platform::DeviceHandle handle = device.CreateDeviceFile(u"MIS1:", platform::kGenericReadWrite, 3, 3);
  ASSERT_NE(handle, platform::kInvalidDeviceHandle);
  std::array<char, 880> buffer{};
  EXPECT_FALSE(device.DeviceIoControl(handle, platform::kIoctlMisSysinfoRequest, nullptr, 0, buffer.data(), 880));
  EXPECT_EQ(buffer, (std::array<char, 880>{}));
  device.CloseHandle(handle);
}

TEST_F(SimulatedDeviceTest, RebootRequestsAreAppendedToPowerLog) {
  dir.Write(platform::kSimPowerLogFile, "earlier line\n");
  SimulatedDeviceServices device(dir.path());
  const unsigned char one[4] = {1, 0, 0, 0};
  EXPECT_TRUE(device.KernelIoControl(platform::kIoctlHalPreReboot, one, 4, nullptr, 0));
  EXPECT_EQ(device.SetSystemPowerState(u"reboot", platform::kPowerStateReset, platform::kPowerForce), 0u);
  EXPECT_EQ(dir.Read(platform::kSimPowerLogFile),
            "earlier line\n"
            "KernelIoControl IOCTL_HAL_PRE_REBOOT 1\n"
            "SetSystemPowerState reboot 0x00800000 0x00001000\n");
}

TEST(SimulatedDeviceLogLines, RequestsAreLoggedWithTheirArguments) {
  const unsigned char value[4] = {0x78, 0x56, 0x34, 0x12};
  struct Case {
    const char* what;
    std::uint32_t code;
    const void* in;
    std::uint32_t inSize;
    bool understood;
    std::string line;
  };
  const Case cases[] = {
      {"pre-reboot with its little-endian value", platform::kIoctlHalPreReboot, value, 4, true,
       "KernelIoControl IOCTL_HAL_PRE_REBOOT 305419896"},
      {"pre-reboot without input", platform::kIoctlHalPreReboot, nullptr, 4, false, "KernelIoControl 0x01013EB0 4"},
      {"pre-reboot with a short input", platform::kIoctlHalPreReboot, value, 3, false, "KernelIoControl 0x01013EB0 3"},
      {"unknown code", 0xABCDEF01u, value, 4294967295u, false, "KernelIoControl 0xABCDEF01 4294967295"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool understood = !c.understood;
    EXPECT_EQ(platform::simulated::KernelIoControlLogLine(c.code, c.in, c.inSize, understood), c.line);
    EXPECT_EQ(understood, c.understood);
  }
  EXPECT_EQ(platform::simulated::PowerStateLogLine(u"off\u00e9", 0x20000u, 0xFFFFFFFFu),
            "SetSystemPowerState off? 0x00020000 0xFFFFFFFF");
}

TEST(SimulatedDeviceWithoutFolder, EveryRequestFails) {
  SimulatedDeviceServices device("/nonexistent/simulated/device");
  EXPECT_EQ(device.MmMapIoSpace(0x80100000u, 1776, false), nullptr);
  EXPECT_EQ(device.CreateDeviceFile(u"MIS1:", platform::kGenericReadWrite, 3, 3), platform::kInvalidDeviceHandle);
  const unsigned char one[4] = {1, 0, 0, 0};
  EXPECT_FALSE(device.KernelIoControl(platform::kIoctlHalPreReboot, one, 4, nullptr, 0));
  EXPECT_NE(device.SetSystemPowerState(u"reboot", platform::kPowerStateReset, platform::kPowerForce), 0u);
}

}  // namespace
