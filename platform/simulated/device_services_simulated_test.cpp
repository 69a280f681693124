// The simulated device: region mapping over shared_args.bin, the "MIS1:"
// answer from mis1.bin and the reboot requests in power.log.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/simulated/device_services_simulated.h"
#include "platform/simulated/device_services_simulated_text.h"
#include "testing/test_support.h"

namespace {

using platform::SimulatedDeviceServices;
using testing_support::TempDir;

// Google Test builds a new fixture object for each test, so every test here gets its own TempDir
// as the device folder and starts with no files in it.
class SimulatedDeviceTest : public ::testing::Test {
 protected:
  TempDir dir;
};

// Bytes of a file as another party changes them in place: the file keeps its length.
void PatchFile(const std::string& path, std::size_t offset, const std::string& bytes) {
  // Opening with both in and out does not truncate, so the file keeps its length and only the
  // patched bytes change; out alone would empty the file first.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Inside this void helper a failed ASSERT_TRUE returns only from PatchFile, not from the calling
  // test.
  ASSERT_TRUE(file.good()) << path;
}

// Copies each char of text as one byte, so string literals can be written to the region.
std::vector<std::uint8_t> Bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// The region is the file: a write reaches it at once and touches only its bytes, a read sees
// what the file holds then, bytes another party writes meanwhile stay written.
TEST_F(SimulatedDeviceTest, RegionReadsAndWritesTheFileInPlaceFieldByField) {
  // The file holds exactly 1776 bytes, the size passed to MmMapIoSpace; the mapping test below
  // shows that any other length makes the mapping fail.
  const std::string initial = testing_support::PatternBytes(1776, 7);
  const std::string path = dir.Write(platform::kSimSharedArgsFile, initial);
  SimulatedDeviceServices device(dir.path());
  platform::SharedRegion* region = device.MmMapIoSpace(0x80100000u, 1776, false);
  ASSERT_NE(region, nullptr);
  // A second mapping of the same address and size returns the same region object rather than a new
  // one.
  EXPECT_EQ(device.MmMapIoSpace(0x80100000u, 1776, false), region);  // mapped once
  EXPECT_EQ(region->Size(), 1776u);

  const std::vector<std::uint8_t> name = Bytes("TZ480.PFU");
  // Nine bytes at 1504..1512; expected is the initial content with only those nine replaced, so
  // any stray byte written elsewhere would fail the comparison.
  ASSERT_TRUE(region->Write(1504, name));
  std::string expected = initial;
  expected.replace(1504, name.size(), "TZ480.PFU");
  EXPECT_EQ(dir.Read(platform::kSimSharedArgsFile), expected);  // at once, and nothing else

  // Offset 1766 lies inside the four bytes 1764..1767 read below, and offset 10 lies outside every
  // write of this test.
  PatchFile(path, 1766, "\x7E");  // another party's byte, inside updateFlags
  PatchFile(path, 10, "\x55");
  std::array<std::uint8_t, 4> flags{};
  // flags[2] is offset 1764 + 2 = 1766, so the read must return the patched 0x7E rather than a
  // copy taken when the region was mapped.
  ASSERT_TRUE(region->Read(1764, flags));
  EXPECT_EQ(flags[2], 0x7E);  // what the file holds now
  // Only byte 1765 changes: writing the whole word back rewrites 1764, 1766 and 1767 with the
  // values just read, so the other party's 0x7E survives.
  flags[1] = 0x40;
  ASSERT_TRUE(region->Write(1764, flags));
  expected[10] = '\x55';
  expected[1765] = '\x40';
  expected[1766] = '\x7E';
  EXPECT_EQ(dir.Read(platform::kSimSharedArgsFile), expected);
  EXPECT_FALSE(region->Lost());

  // What this run changed, byte by byte: not the bytes another party wrote.
  const std::vector<platform::RegionChange> changes = device.RegionChanges();
  // Exactly two changes: 1504 with the nine name bytes and 1765 with 0x40; bytes rewritten with
  // the value already in the file (1764, 1766, 1767) and the patch at 10 are not counted.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].offset, 1504u);
  EXPECT_EQ(changes[0].after, name);
  EXPECT_EQ(changes[1].offset, 1765u);
  EXPECT_EQ(changes[1].after, std::vector<std::uint8_t>{0x40});
  EXPECT_TRUE(device.Notes().empty());

  // Outside the region nothing is read or written, and the region is not lost for it.
  std::array<std::uint8_t, 4> beyond{};
  // A 4-byte read at 1774 would need bytes 1774..1777, past the 1776-byte end; a write starting at
  // 1776 begins at the end itself.
  EXPECT_FALSE(region->Read(1774, beyond));
  EXPECT_FALSE(region->Write(1776, std::vector<std::uint8_t>{1}));
  EXPECT_FALSE(region->Lost());
}

TEST_F(SimulatedDeviceTest, DryRunWritesNothingAndReadsItsOwnWrites) {
  const std::string initial = testing_support::PatternBytes(1776, 7);
  dir.Write(platform::kSimSharedArgsFile, initial);
  {
    // In a dry run the region keeps this run's writes to itself: the file and power.log are left
    // as they were, checked once the device is destroyed.
    SimulatedDeviceServices device(dir.path(), /*dryRun=*/true);
    platform::SharedRegion* region = device.MmMapIoSpace(0x80100000u, 1776, false);
    ASSERT_NE(region, nullptr);
    ASSERT_TRUE(region->Write(1765, std::vector<std::uint8_t>{0xAB}));
    std::array<std::uint8_t, 2> read{};
    // Byte 1764 comes from the file and byte 1765 is the unwritten 0xAB, so a read mixes file
    // bytes with the run's own writes.
    ASSERT_TRUE(region->Read(1764, read));
    EXPECT_EQ(read[0], static_cast<std::uint8_t>(initial[1764]));
    EXPECT_EQ(read[1], 0xAB);
    const unsigned char one[4] = {1, 0, 0, 0};
    EXPECT_TRUE(device.KernelIoControl(platform::kIoctlHalPreReboot, one, 4, nullptr, 0));
    // SetSystemPowerState returns 0 on success and nonzero on failure, as the test without a
    // folder shows.
    EXPECT_EQ(device.SetSystemPowerState(u"reboot", platform::kPowerStateReset, platform::kPowerForce), 0u);
    EXPECT_EQ(device.PowerRequests(), (std::vector<std::string>{"KernelIoControl IOCTL_HAL_PRE_REBOOT 1",
                                                                "SetSystemPowerState reboot 0x00800000 0x00001000"}));
    // The requests are listed as they would be logged, yet reported as not recorded, since nothing
    // reached power.log.
    EXPECT_FALSE(device.PowerRequestsRecorded());
    ASSERT_EQ(device.RegionChanges().size(), 1u);
    EXPECT_EQ(device.RegionChanges()[0].offset, 1765u);
    EXPECT_FALSE(device.Restarting());  // nothing reached power.log
  }
  // The device was destroyed at the closing brace, so this proves that neither the run nor the
  // destruction wrote the region file.
  EXPECT_EQ(dir.Read(platform::kSimSharedArgsFile), initial);
  EXPECT_FALSE(std::filesystem::exists(dir.Join(platform::kSimPowerLogFile)));
}

// A region file that stops being the region mapped loses the region: that access and every
// later one fail, with one note, and no signal is raised.
TEST_F(SimulatedDeviceTest, RegionFileChangedDuringTheRunLosesTheRegion) {
  // Each case changes the file from outside after a first successful write, then expects the next
  // access to fail with why as the note's reason.
  struct Case {
    const char* what;
    void (*change)(const std::string& path);
    const char* why;
  };
  const Case cases[] = {
      {"truncated", [](const std::string& path) { std::filesystem::resize_file(path, 100); },
       "its size changed during the run (100 bytes)"},
      {"made longer", [](const std::string& path) { std::filesystem::resize_file(path, 4096); },
       "its size changed during the run (4096 bytes)"},
      {"made read-only", [](const std::string& path) { testing_support::MakeReadOnly(path); },
       "it was made read-only during the run"},
#ifndef _WIN32
      // Windows lets nobody remove or replace a file that is open without delete sharing.
      {"removed", [](const std::string& path) { std::filesystem::remove(path); }, "it was removed during the run"},
      {"replaced",
       [](const std::string& path) {
         // Copying and renaming over the name leaves the same bytes and size but a new inode,
         // which only the device-and-inode comparison in RegionFileIntact can tell apart.
         std::filesystem::copy_file(path, path + ".new");
         std::filesystem::rename(path + ".new", path);
       },
       "it was replaced during the run"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir device;
    const std::string path = device.Write(platform::kSimSharedArgsFile, std::string(1776, 'x'));
    SimulatedDeviceServices services(device.path());
    platform::SharedRegion* region = services.MmMapIoSpace(0x80100000u, 1776, false);
    ASSERT_NE(region, nullptr);
    // This first write succeeds, so the failures below come from the change and not from the
    // mapping.
    ASSERT_TRUE(region->Write(1504, std::vector<std::uint8_t>{'A', 0}));
    c.change(path);
    EXPECT_FALSE(region->Write(1765, std::vector<std::uint8_t>{0x40}));
    EXPECT_TRUE(region->Lost());
    std::array<std::uint8_t, 4> word{};
    // After loss even a read well inside the region fails, though the file may still hold enough
    // bytes.
    EXPECT_FALSE(region->Read(1472, word));  // lost for good
    EXPECT_TRUE(services.RegionLost());
    // Two accesses failed, yet only one note is kept.
    ASSERT_EQ(services.Notes().size(), 1u);
    EXPECT_EQ(services.Notes()[0], std::string("shared_args.bin: the region cannot be used any more: ") + c.why);
  }
}

#ifdef _WIN32
// The counterpart of the removed case: on Windows removal fails while the region is mapped, so the
// region stays usable.
TEST_F(SimulatedDeviceTest, RegionFileCannotBeRemovedWhileMapped) {
  const std::string path = dir.Write(platform::kSimSharedArgsFile, std::string(1776, 'x'));
  SimulatedDeviceServices services(dir.path());
  platform::SharedRegion* region = services.MmMapIoSpace(0x80100000u, 1776, false);
  ASSERT_NE(region, nullptr);
  std::error_code error;
  EXPECT_FALSE(std::filesystem::remove(path, error));
  EXPECT_TRUE(region->Write(1765, std::vector<std::uint8_t>{0x40}));
  EXPECT_FALSE(region->Lost());
}
#endif

TEST_F(SimulatedDeviceTest, MappingFailsWithoutARegionOfTheRightSizeThatMayBeWritten) {
  struct Case {
    const char* name;
    // fileSize is an int so that -1 can mean no file at all; the other sizes are cast to size_t
    // when the file is written.
    int fileSize;  // -1: no file
    bool readOnly;
    std::uint64_t address;
    std::string note;  // "" when there is none to check
  };
#ifdef _WIN32
  // The POSIX text comes from OpenRegionFile, which refuses a file with no write permission bit
  // set; the Windows text is shorter.
  const std::string readOnlyNote = "shared_args.bin: read-only";
#else
  const std::string readOnlyNote = "shared_args.bin: read-only (no write permission)";
#endif
  // The cases without a note (missing file, other physical address) only check that mapping fails.
  const Case cases[] = {
      {"missing file", -1, false, 0x80100000u, ""},
      {"one byte short", 1775, false, 0x80100000u, "shared_args.bin holds 1775 bytes; the region is 1776 bytes"},
      {"one byte long", 1777, false, 0x80100000u, "shared_args.bin holds 1777 bytes; the region is 1776 bytes"},
      {"empty file", 0, false, 0x80100000u, "shared_args.bin holds 0 bytes; the region is 1776 bytes"},
      {"read-only file", 1776, true, 0x80100000u, readOnlyNote},
      {"other physical address", 1776, false, 0x80200000u, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir device;
    if (c.fileSize >= 0) {
      const std::string path =
          device.Write(platform::kSimSharedArgsFile, std::string(static_cast<std::size_t>(c.fileSize), 'x'));
      if (c.readOnly) testing_support::MakeReadOnly(path);
    }
    SimulatedDeviceServices services(device.path());
    EXPECT_EQ(services.MmMapIoSpace(c.address, 1776, false), nullptr);
    if (!c.note.empty()) {
      ASSERT_EQ(services.Notes().size(), 1u);
      EXPECT_EQ(services.Notes()[0], c.note);
    }
    // A refused mapping never writes the file, whatever the reason.
    if (c.fileSize >= 0) {
      EXPECT_EQ(device.Read(platform::kSimSharedArgsFile), std::string(static_cast<std::size_t>(c.fileSize), 'x'));
    }
  }
}

TEST_F(SimulatedDeviceTest, Mis1AnswersTheFileOrFailsLikeCreateFile) {
  SimulatedDeviceServices device(dir.path());
  EXPECT_EQ(device.CreateDeviceFile(u"MIS1:", platform::kGenericReadWrite, 3, 3), platform::kInvalidDeviceHandle);
  EXPECT_EQ(device.GetLastError(), 2u);  // no such file

  // The file appears only after the device was constructed and the open now succeeds, so mis1.bin
  // is looked up when MIS1: is opened.
  dir.Write(platform::kSimMis1File, testing_support::PatternBytes(880, 3));
  const platform::DeviceHandle handle = device.CreateDeviceFile(u"MIS1:", platform::kGenericReadWrite, 3, 3);
  ASSERT_NE(handle, platform::kInvalidDeviceHandle);
  // A usable handle differs from both the invalid and the null handle value.
  ASSERT_NE(handle, platform::kNullDeviceHandle);
  std::array<char, 880> answer{};
  ASSERT_TRUE(device.DeviceIoControl(handle, platform::kIoctlMisSysinfoRequest, nullptr, 0, answer.data(), 880));
  EXPECT_EQ(std::string(answer.data(), answer.size()), testing_support::PatternBytes(880, 3));

  // Another request code, or a buffer of another size, fails and leaves the buffer alone.
  std::array<char, 880> untouched{};
  EXPECT_FALSE(device.DeviceIoControl(handle, 0x12345678u, nullptr, 0, untouched.data(), 880));
  EXPECT_FALSE(device.DeviceIoControl(handle, platform::kIoctlMisSysinfoRequest, nullptr, 0, untouched.data(), 879));
  // Both refused requests left every byte of the buffer at zero.
  EXPECT_EQ(untouched, (std::array<char, 880>{}));
  device.CloseHandle(handle);
  // Once closed, the same handle value is refused.
  EXPECT_FALSE(device.DeviceIoControl(handle, platform::kIoctlMisSysinfoRequest, nullptr, 0, answer.data(), 880));

  // Any other driver name is unknown.
  EXPECT_EQ(device.CreateDeviceFile(u"MIS2:", platform::kGenericReadWrite, 3, 3), platform::kInvalidDeviceHandle);
}

// Opening MIS1: still succeeds with a 100-byte file; only the request, which needs exactly 880
// bytes, fails.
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
  // The earlier line must survive: AppendPowerLogLine opens power.log with O_APPEND and adds each
  // line with its own newline.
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

// After a reboot request the device is restarting until its start is recorded.
TEST_F(SimulatedDeviceTest, RebootLeavesTheDeviceRestartingUntilItsStartIsRecorded) {
  struct Case {
    const char* what;
    std::string powerLog;  // "(none)": no power.log
    bool restarting;
  };
  // Only the SetSystemPowerState line starts a restart; the cases show that the pre-reboot line
  // alone does not, and that a later "Device started" line ends it.
  const std::string reboot =
      "KernelIoControl IOCTL_HAL_PRE_REBOOT 1\nSetSystemPowerState reboot 0x00800000 0x00001000\n";
  const Case cases[] = {
      {"no power.log", "(none)", false},
      {"empty power.log", "", false},
      {"after a reboot", reboot, true},
      {"after a reboot, CR LF line ends", "SetSystemPowerState reboot 0x00800000 0x00001000\r\n", true},
      {"started again", reboot + "Device started\n", false},
      {"rebooted again after a start", reboot + "Device started\n" + reboot, true},
      {"only the pre-reboot request", "KernelIoControl IOCTL_HAL_PRE_REBOOT 1\n", false},
      {"a long log ending in a reboot", std::string(100000, 'x') + "\n" + reboot, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir device;
    if (c.powerLog != "(none)") device.Write(platform::kSimPowerLogFile, c.powerLog);
    SimulatedDeviceServices services(device.path());
    EXPECT_EQ(services.Restarting(), c.restarting);
  }

  // The fixture's folder has no power.log, so the device starts not restarting.
  SimulatedDeviceServices device(dir.path());
  EXPECT_FALSE(device.Restarting());
  const unsigned char one[4] = {1, 0, 0, 0};
  device.KernelIoControl(platform::kIoctlHalPreReboot, one, 4, nullptr, 0);
  EXPECT_FALSE(device.Restarting());  // the power manager has not been asked yet
  device.SetSystemPowerState(u"reboot", platform::kPowerStateReset, platform::kPowerForce);
  EXPECT_TRUE(device.Restarting());
  std::string why;
  ASSERT_TRUE(device.RecordStart(why)) << why;
  EXPECT_FALSE(device.Restarting());
  // RecordStart appended its line after the two request lines, which is what ends the restart.
  EXPECT_EQ(dir.Read(platform::kSimPowerLogFile), reboot + "Device started\n");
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
    // understood starts as the opposite of the expected value, so the check proves that the
    // function sets it.
    bool understood = !c.understood;
    EXPECT_EQ(platform::simulated::KernelIoControlLogLine(c.code, c.in, c.inSize, understood), c.line);
    EXPECT_EQ(understood, c.understood);
  }
  // The non-ASCII character in the state name is written as '?', and both numbers as eight hex
  // digits.
  EXPECT_EQ(platform::simulated::PowerStateLogLine(u"off\u00e9", 0x20000u, 0xFFFFFFFFu),
            "SetSystemPowerState off? 0x00020000 0xFFFFFFFF");
}

TEST(SimulatedDeviceWithoutFolder, EveryRequestFails) {
  // The folder does not exist, so every file the device needs fails to open.
  SimulatedDeviceServices device("/nonexistent/simulated/device");
  EXPECT_EQ(device.MmMapIoSpace(0x80100000u, 1776, false), nullptr);
  EXPECT_EQ(device.CreateDeviceFile(u"MIS1:", platform::kGenericReadWrite, 3, 3), platform::kInvalidDeviceHandle);
  const unsigned char one[4] = {1, 0, 0, 0};
  EXPECT_FALSE(device.KernelIoControl(platform::kIoctlHalPreReboot, one, 4, nullptr, 0));
  // Unlike KernelIoControl's bool, this failure shows as a nonzero result.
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
      // The link target has the size that would be valid for that file, so a failure comes only
      // from the kind of entry.
      const std::string target =
          device.Write("target", std::string(file == std::string(platform::kSimMis1File) ? 880 : 1776, 'x'));
      if (kind == Kind::pipe) {
        // OpenRegular opens with O_NONBLOCK, so the pipe makes the request fail instead of waiting
        // for a partner.
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      }
      if (kind == Kind::folder) device.MakeDir(file);
      // O_NOFOLLOW makes opening the link fail, and ErrnoText words that ELOOP as a symbolic link.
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
        // The pre-reboot request is counted even though power.log could not be written.
        EXPECT_EQ(services.PowerRequests().size(), 1u);  // the request still counts
      }
      EXPECT_EQ(services.Notes().size(), 1u);
      // The target keeps its length, so nothing was written through the link.
      EXPECT_EQ(device.Read("target").size(),
                name == platform::kSimMis1File ? 880u : 1776u);  // a link's target is untouched
    }
  }
}
#endif

}  // namespace
