/*
 * Runs the shared device file-system contract suite against Win32DeviceFileSystem and adds checks
 * that only the Windows version makes. Win32Traits tells the typed suite which system error codes
 * to expect and how to build the file system from a card folder and a root folder. The extra tests
 * cover case-insensitive names on the card, and refusal of missing folders and of ':' in a path.
 * They also cover opening with read sharing only, and searches that match long names but never
 * generated short names.
 */
#include "platform/device/device_file_system_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device/device_file_system_contract_test.h"

namespace platform {
namespace {

// Error codes of the system's own that the device's calls leave.
constexpr std::uint32_t kSharingViolation = ERROR_SHARING_VIOLATION;

// Each byte becomes one wide character, so the result equals the text only when the text is ASCII.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The contract suite reads the device type, the file-system type, the expected error codes and
// Make from these traits.
struct Win32Traits {
  using Device = FolderDevice<Win32Traits>;
  using FileSystem = Win32DeviceFileSystem;
  // A seek whose distance is negative as a signed 32-bit value leaves this code.
  static constexpr std::uint32_t kNegativeSeekError = ERROR_NEGATIVE_SEEK;
  static constexpr std::uint32_t kMissingFileError = ERROR_FILE_NOT_FOUND;
  // Opening a folder as a file fails with access denied on Windows, not with a folder-specific
  // code.
  static constexpr std::uint32_t kOpenFolderError = ERROR_ACCESS_DENIED;
  // Paths the device cannot name are refused before any system call, with the device's own
  // invalid-name code.
  static constexpr std::uint32_t kInvalidPathError = kErrorInvalidName;
  // The root folder gets a trailing backslash and the card folder does not, matching how the
  // fixture builds the file system.
  static FileSystem Make(const std::string& card, const std::string& root) {
    return FileSystem(Wide(card), Wide(root) + L"\\");
  }
};
// The "Win32" prefix names this run of every test in the DeviceFileSystemTest typed suite.
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, DeviceFileSystemTest, Win32Traits);

using Win32DeviceFileSystemTest = DeviceFileSystemTest<Win32Traits>;

// The file is written as "NK.OUT" and opened as "nk.out" under an upper-case card prefix; a length
// of 4 is the size of "card".
TEST_F(Win32DeviceFileSystemTest, NamesAreCaseInsensitiveOnTheCard) {
  device.temp.Write("storage_card/NK.OUT", "card");
  auto file = files.Open(u"\\STORAGE CARD\\nk.out");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Length(), 4u);
}

// Refusals beyond those every device file system shares: a missing folder, and ':' (drives and streams).
TEST_F(Win32DeviceFileSystemTest, RefusesMissingFoldersDrivesAndStreams) {
  device.temp.Write("storage_card/NK.OUT", "x");
  struct Case {
    std::u16string_view path;
    std::uint32_t error;
  };
  // A missing folder gives "path not found", not "file not found". A ':' in a stream suffix, or in
  // a first component such as "C:", is refused as an invalid name.
  const Case cases[] = {
      {u"\\Storage Card\\Missing\\NK.OUT", ERROR_PATH_NOT_FOUND},
      {u"\\Storage Card\\NK.OUT:stream", kErrorInvalidName},
      {u"\\C:\\NK.OUT", kErrorInvalidName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(files.Open(c.path), nullptr);
    EXPECT_EQ(files.LastError(), c.error);
  }
}

// The file is opened once while another handle reads it, then once while another handle writes it.
TEST_F(Win32DeviceFileSystemTest, OpensWithReadSharingOnly) {
  const std::wstring path = Wide(device.temp.Write("storage_card/TZ1.PFU", "data"));
  {
    // Another reader that shares reading: both may read.
    const HANDLE reader =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // A reader that shares only reading does not block the device's open, so that open asks for
    // read access alone.
    EXPECT_NE(files.Open(u"\\Storage Card\\TZ1.PFU"), nullptr);
    ::CloseHandle(reader);
  }
  {
    // A writer, even one that shares everything: the device's open does not share writing.
    const HANDLE writer = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(files.Open(u"\\Storage Card\\TZ1.PFU"), nullptr);
    // The open fails with a sharing violation because the device's share mode leaves out writing
    // while a writer holds the file.
    EXPECT_EQ(files.LastError(), kSharingViolation);
    ::CloseHandle(writer);
  }
}

// Expected order is byte order: upper case sorts before lower case, and '1' sorts before '2', so
// "TZ10" comes before "TZ2". "TZ.PFU.txt" is left out because the pattern must end at ".PFU".
TEST_F(Win32DeviceFileSystemTest, SearchMatchesLongNamesInOrder) {
  for (const char* name : {"TZ2.PFU", "tz1.pfu", "TZ10.PFU", "TZ.PFU.txt", "NK.OUT"}) {
    device.temp.Write(std::string("storage_card/") + name, "");
  }
  device.temp.MakeDir("storage_card/TZdir.PFU");  // the device reports folders too
  // Names whose generated 8.3 short names would match TZ*.PFU: only long names count.
  device.temp.Write("storage_card/TZ5.PFUX", "");
  device.temp.Write("storage_card/TZ long name.PFU1", "");
  EXPECT_EQ(Search(u"\\Storage Card\\TZ*.PFU"),
            (std::vector<std::string>{"TZ10.PFU", "TZ2.PFU", "TZdir.PFU", "tz1.pfu"}));
  // A pattern without wildcards finds exactly the one name.
  EXPECT_EQ(Search(u"\\Storage Card\\NK.OUT"), (std::vector<std::string>{"NK.OUT"}));
  device.temp.Write("root/TZ9.PFU", "");
  // A root search sees only the root folder, not the card.
  EXPECT_EQ(Search(u"\\TZ*.PFU"), (std::vector<std::string>{"TZ9.PFU"}));
}

}  // namespace
}  // namespace platform
