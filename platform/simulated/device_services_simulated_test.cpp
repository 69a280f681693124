// The simulated device: region mapping over shared_args.bin, the "MIS1:"
// answer from mis1.bin and the reboot requests in power.log.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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

TEST_F(SimulatedDeviceTest, RegionIsReadWholeAndWrittenBackWhenItChanged) {
  dir.Write(platform::kSimSharedArgsFile, testing_support::PatternBytes(1776, 7));
  {
    SimulatedDeviceServices device(dir.path());
    auto* region = static_cast<unsigned char*>(device.MmMapIoSpace(0x80100000u, 1776, false));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(device.MmMapIoSpace(0x80100000u, 1776, false), region);  // mapped once
    EXPECT_EQ(std::string(reinterpret_cast<char*>(region), 1776), testing_support::PatternBytes(1776, 7));
    region[1764] = 0xAB;
    region[1775] = 0xCD;
    // Nothing reaches the file before the reboot request or the end of the run.
    EXPECT_EQ(dir.Read(platform::kSimSharedArgsFile), testing_support::PatternBytes(1776, 7));
    const unsigned char one[4] = {1, 0, 0, 0};
    device.KernelIoControl(platform::kIoctlHalPreReboot, one, 4, nullptr, 0);
    std::string expected = testing_support::PatternBytes(1776, 7);
    expected[1764] = static_cast<char>(0xAB);
    expected[1775] = static_cast<char>(0xCD);
    EXPECT_EQ(dir.Read(platform::kSimSharedArgsFile), expected);
    region[0] = 0x11;
  }
  EXPECT_EQ(static_cast<unsigned char>(dir.Read(platform::kSimSharedArgsFile)[0]), 0x11);  // at the end of the run
}

TEST_F(SimulatedDeviceTest, DryRunWritesNothing) {
  dir.Write(platform::kSimSharedArgsFile, testing_support::PatternBytes(1776, 7));
  {
    SimulatedDeviceServices device(dir.path(), /*dryRun=*/true);
    auto* region = static_cast<unsigned char*>(device.MmMapIoSpace(0x80100000u, 1776, false));
    ASSERT_NE(region, nullptr);
    region[1764] = 0xAB;
    const unsigned char one[4] = {1, 0, 0, 0};
    EXPECT_TRUE(device.KernelIoControl(platform::kIoctlHalPreReboot, one, 4, nullptr, 0));
    EXPECT_EQ(device.SetSystemPowerState(u"reboot", platform::kPowerStateReset, platform::kPowerForce), 0u);
    EXPECT_TRUE(device.WriteBackRegion());
    EXPECT_EQ(device.PowerRequests(), (std::vector<std::string>{"KernelIoControl IOCTL_HAL_PRE_REBOOT 1",
                                                                "SetSystemPowerState reboot 0x00800000 0x00001000"}));
    EXPECT_FALSE(device.PowerRequestsRecorded());
    EXPECT_EQ(device.RegionAsRead()[1764], static_cast<std::uint8_t>(testing_support::PatternBytes(1776, 7)[1764]));
    EXPECT_EQ(device.Region()[1764], 0xAB);
  }
  EXPECT_EQ(dir.Read(platform::kSimSharedArgsFile), testing_support::PatternBytes(1776, 7));
  EXPECT_FALSE(std::filesystem::exists(dir.Join(platform::kSimPowerLogFile)));
}

TEST_F(SimulatedDeviceTest, RegionFileChangedDuringTheRunIsNotWrittenAndSaysSo) {
  struct Case {
    const char* what;
    void (*change)(const std::string& path);
  };
  const Case cases[] = {
      {"truncated", [](const std::string& path) { std::filesystem::resize_file(path, 100); }},
      {"removed", [](const std::string& path) { std::filesystem::remove(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir device;
    const std::string path = device.Write(platform::kSimSharedArgsFile, std::string(1776, 'x'));
    SimulatedDeviceServices services(device.path());
    auto* region = static_cast<unsigned char*>(services.MmMapIoSpace(0x80100000u, 1776, false));
    ASSERT_NE(region, nullptr);
    c.change(path);
    region[1764] = 0x40;  // the run goes on in memory: no signal
    EXPECT_FALSE(services.WriteBackRegion());
    EXPECT_TRUE(services.RegionWriteFailed());
    ASSERT_FALSE(services.Notes().empty());
    EXPECT_NE(services.Notes().back().find("could not be written back"), std::string::npos);
  }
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
    if (c.fileSize > 0 && c.address == 0x80100000u) {
      // The note names the size found and the size expected.
      ASSERT_EQ(services.Notes().size(), 1u);
      EXPECT_EQ(services.Notes()[0],
                "shared_args.bin holds " + std::to_string(c.fileSize) + " bytes; the region is 1776 bytes");
    }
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

#ifndef _WIN32
// Each of the device's own files as something other than a regular file: never opened
// (a pipe would block), and the request fails as for a file that cannot be opened.
TEST(SimulatedDeviceSpecialFiles, OnlyRegularFilesWithoutLinksAreUsed) {
  enum class Kind { pipe, folder, link };
  const std::pair<Kind, const char*> kinds[] = {{Kind::pipe, "pipe"}, {Kind::folder, "folder"}, {Kind::link, "link"}};
  const char* files[] = {platform::kSimSharedArgsFile, platform::kSimMis1File, platform::kSimPowerLogFile};
  for (const auto& [kind, kindName] : kinds) {
    for (const char* file : files) {
      SCOPED_TRACE(std::string(file) + " as a " + kindName);
      TempDir device;
      const std::string path = device.Join(file);
      const std::string target =
          device.Write("target", std::string(file == std::string(platform::kSimMis1File) ? 880 : 1776, 'x'));
      if (kind == Kind::pipe) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      }
      if (kind == Kind::folder) device.MakeDir(file);
      if (kind == Kind::link) std::filesystem::create_symlink(target, path);
      SimulatedDeviceServices services(device.path());
      const std::string name = file;
      if (name == platform::kSimSharedArgsFile) {
        EXPECT_EQ(services.MmMapIoSpace(0x80100000u, 1776, false), nullptr);
      } else if (name == platform::kSimMis1File) {
        EXPECT_EQ(services.CreateDeviceFile(u"MIS1:", platform::kGenericReadWrite, 3, 3),
                  platform::kInvalidDeviceHandle);
      } else {
        const unsigned char one[4] = {1, 0, 0, 0};
        EXPECT_FALSE(services.KernelIoControl(platform::kIoctlHalPreReboot, one, 4, nullptr, 0));
        EXPECT_FALSE(services.PowerRequestsRecorded());
        EXPECT_EQ(services.PowerRequests().size(), 1u);  // the request still counts
      }
      EXPECT_EQ(services.Notes().size(), 1u);
      EXPECT_EQ(device.Read("target").size(),
                name == platform::kSimMis1File ? 880u : 1776u);  // a link's target is untouched
    }
  }
}
#endif

}  // namespace
