/*
 * Runs the shared device contract suite over MemoryDeviceFileSystem and adds tests of its own for
 * sparse files and injected faults. MemoryDevice turns the contract's slash-separated paths into
 * device folders and names and adds them. MemoryTraits tells the contract which last-error codes
 * this device reports. The extra tests work through the contract fixture's files and Search
 * members.
 */
#include "platform/memory/memory_device_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/device_file_system_contract_test.h"

namespace platform {
namespace {

// The contract's device in memory: "storage_card/..." is the card, "root/..." the root,
// anything else lies outside the device and is left out.
struct MemoryDevice {
  MemoryDeviceFileSystem files;

  void Write(const std::string& path, const std::string& bytes) {
    std::u16string folder, name;
    // Paths outside the device are dropped without error, so such files simply do not exist here.
    if (!Place(path, folder, name)) return;
    files.Add(folder, name, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  void MakeDir(const std::string& path) {
    std::u16string folder, name;
    if (Place(path, folder, name)) files.AddFolder(folder, name);
  }

  // The device folder and name of a contract path; false outside the device.
  static bool Place(const std::string& path, std::u16string& folder, std::u16string& name) {
    std::u16string wide;
    if (!FromUtf8(path, wide)) return false;
    // The part before the first '/' picks the top folder. A path with no '/' has no top folder and
    // counts as outside the device.
    const std::size_t first = wide.find(u'/');
    if (first == std::u16string::npos) return false;
    const std::u16string top = wide.substr(0, first);
    if (top != u"storage_card" && top != u"root") return false;
    folder = top == u"root" ? kMemoryRootFolder : kMemoryCardFolder;
    std::u16string rest = wide.substr(first + 1);
    // Every remaining component except the last becomes a folder ending in '\'. For example,
    // "storage_card/A/B/x" gives the folder "\Storage Card\A\B\" and the name "x".
    for (std::size_t cut; (cut = rest.find(u'/')) != std::u16string::npos; rest = rest.substr(cut + 1)) {
      folder += rest.substr(0, cut) + u'\\';
    }
    name = rest;
    return true;
  }
};

struct MemoryTraits {
  using Device = MemoryDevice;
  using FileSystem = MemoryDeviceFileSystem;
  // The contract compares each failure's LastError with these values. This device uses its own
  // codes for bad seeks and opened folders, and the shared codes for missing files and malformed
  // paths.
  static constexpr std::uint32_t kNegativeSeekError = kMemoryErrorNegativeSeek;
  static constexpr std::uint32_t kMissingFileError = kErrorFileNotFound;
  static constexpr std::uint32_t kOpenFolderError = kMemoryErrorAccessDenied;
  static constexpr std::uint32_t kInvalidPathError = kErrorInvalidName;
};
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, DeviceFileSystemTest, MemoryTraits);

using MemoryDeviceFileSystemTest = DeviceFileSystemTest<MemoryTraits>;

TEST_F(MemoryDeviceFileSystemTest, SparseFilesReadAsZerosUpToTheirLength) {
  const std::uint8_t head[] = {1, 2, 3};
  // The file holds three bytes but declares a length of 6. The read must return those bytes, then
  // three zeros, and stop at 6 even though 8 were asked for.
  files.Add(kMemoryCardFolder, u"NK.OUT", head, 6);
  files.Add(kMemoryCardFolder, u"short.bin", head, 2);  // bytes beyond the length are not held
  auto file = files.Open(u"\\Storage Card\\nk.out");
  ASSERT_NE(file, nullptr);
  std::uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  std::uint32_t got = 0;
  ASSERT_TRUE(file->Read(buffer, 8, got));
  EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + got), (std::vector<std::uint8_t>{1, 2, 3, 0, 0, 0}));
  EXPECT_EQ(file->Length(), 6u);
  auto shortFile = files.Open(u"\\Storage Card\\short.bin");
  ASSERT_NE(shortFile, nullptr);
  ASSERT_TRUE(shortFile->Read(buffer, 8, got));
  // short.bin keeps only 2 of its 3 bytes, so the read ends at 2.
  EXPECT_EQ(got, 2u);
}

TEST_F(MemoryDeviceFileSystemTest, InjectedFaultsFailTheCallsNamed) {
  files.Add(kMemoryCardFolder, u"TZ1.PFU", {}, 100);
  files.Add(kMemoryCardFolder, u"locked", {}, 1, MemoryDeviceFileSystem::Kind::unreadable);
  EXPECT_EQ(files.Open(u"\\Storage Card\\locked"), nullptr);
  EXPECT_EQ(files.LastError(), kMemoryErrorAccessDenied);
  EXPECT_EQ(Search(u"\\Storage Card\\*"), (std::vector<std::string>{"TZ1.PFU", "locked"}));

  files.faults.failReadNumber = 2;
  // Seek number 1 and read number 2 are set to fail. The counters only rise in Seek and Read, so
  // the Open and Search calls above leave them at 0.
  files.faults.failSeekNumber = 1;
  auto file = files.Open(u"\\Storage Card\\TZ1.PFU");
  ASSERT_NE(file, nullptr);
  std::uint8_t buffer[4];
  std::uint32_t got = 0;
  EXPECT_FALSE(file->Seek(0));
  EXPECT_TRUE(file->Seek(0));
  EXPECT_TRUE(file->Read(buffer, 4, got));
  EXPECT_FALSE(file->Read(buffer, 4, got));
  EXPECT_EQ(files.LastError(), kMemoryErrorReadFault);
  // Only the named call fails, so the third read succeeds again.
  EXPECT_TRUE(file->Read(buffer, 4, got));

  files.faults.failOpen = true;
  EXPECT_EQ(files.Open(u"\\Storage Card\\TZ1.PFU"), nullptr);
  // With failOpen set, even a file that exists reports file not found.
  EXPECT_EQ(files.LastError(), kErrorFileNotFound);
}

}  // namespace
}  // namespace platform
