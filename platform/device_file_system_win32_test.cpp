/*
 * Tests Win32DeviceFileSystem over a temporary card folder and root folder. It covers how device
 * paths map to files, which paths are refused and with which Windows error codes, the share mode
 * of the open, seeking, and searches. The fixture builds both folders and the file system. Search
 * walks FindFirst and Next until the search ends and checks that it ends with the no-more-files
 * code. Some checks use CreateFileW directly to hold a file open while the device opens it.
 */
#include "platform/device_file_system_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/test_support.h"

namespace platform {
namespace {

// Error codes of the system's own that the device's calls leave.
constexpr std::uint32_t kSharingViolation = ERROR_SHARING_VIOLATION;
// A seek to a distance that is negative as a signed 32-bit value leaves this code.
constexpr std::uint32_t kNegativeSeek = ERROR_NEGATIVE_SEEK;

// Widening is byte by byte, so the resulting path is right only for ASCII text.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The root folder is passed with a trailing backslash and the card folder without one.
class Win32DeviceFileSystemTest : public ::testing::Test {
 protected:
  // temp is declared first, so it exists before card and root are created inside it.
  Win32DeviceFileSystemTest()
      : card(temp.MakeDir("storage_card")), root(temp.MakeDir("root")), files(Wide(card), Wide(root) + L"\\") {}

  // A failed FindFirst yields an empty list. Only a search that ran to its end is checked for the
  // no-more-files code.
  std::vector<std::string> Search(std::u16string_view pattern) {
    std::vector<std::string> names;
    auto search = files.FindFirst(pattern);
    if (!search) return names;
    do {
      names.push_back(ToUtf8(search->Name()));
    } while (search->Next());
    EXPECT_EQ(files.LastError(), kErrorNoMoreFiles);
    return names;
  }

  testing_support::TempDir temp;
  std::string card, root;
  Win32DeviceFileSystem files;
};

TEST_F(Win32DeviceFileSystemTest, MapsTheCardAndTheRoot) {
  temp.Write("storage_card/NK.OUT", "card");
  temp.Write("root/NK.OUT", "root");
  temp.MakeDir("root/Windows");
  temp.Write("root/Windows/a.txt", "deep");
  struct Case {
    std::u16string_view path;
    std::string content;
  };
  // Both the card prefix and the file name are matched without regard to case: "\STORAGE
  // CARD\nk.out" reads the file written as "NK.OUT".
  const Case cases[] = {{u"\\Storage Card\\NK.OUT", "card"},
                        {u"\\STORAGE CARD\\nk.out", "card"},
                        {u"\\NK.OUT", "root"},
                        {u"\\Windows\\a.txt", "deep"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    auto file = files.Open(c.path);
    ASSERT_NE(file, nullptr);
    // The 16-byte buffer holds every content in the table, so one read returns it all.
    char buffer[16] = {};
    std::uint32_t got = 0;
    ASSERT_TRUE(file->Read(buffer, sizeof buffer, got));
    EXPECT_EQ(std::string(buffer, got), c.content);
    EXPECT_EQ(file->Length(), c.content.size());
  }
}

TEST_F(Win32DeviceFileSystemTest, RefusesWhatTheDeviceCannotOpen) {
  temp.Write("storage_card/NK.OUT", "x");
  temp.Write("secret", "outside");
  temp.MakeDir("storage_card/TZ1.PFU");
  struct Case {
    std::u16string_view path;
    std::uint32_t error;
  };
  // A missing file and a missing folder give different codes, and a folder opened as a file gives
  // access denied. Every path the device cannot name, including '..', a missing leading backslash,
  // '/', ':' and a doubled backslash, fails with the invalid-name code.
  const Case cases[] = {
      {u"\\Storage Card\\MISSING.OUT", ERROR_FILE_NOT_FOUND},
      {u"\\Storage Card\\Missing\\NK.OUT", ERROR_PATH_NOT_FOUND},
      {u"\\Storage Card\\TZ1.PFU", ERROR_ACCESS_DENIED},  // a folder
      {u"\\Storage Card\\..\\secret", kErrorInvalidName},
      {u"\\..\\secret", kErrorInvalidName},
      {u"NK.OUT", kErrorInvalidName},
      {u"\\Storage Card\\a/b", kErrorInvalidName},
      {u"\\Storage Card\\NK.OUT:stream", kErrorInvalidName},
      {u"\\C:\\NK.OUT", kErrorInvalidName},
      {u"\\Storage Card\\\\NK.OUT", kErrorInvalidName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(files.Open(c.path), nullptr);
    EXPECT_EQ(files.LastError(), c.error);
  }
}

// The open must coexist with a reader that shares only reading, and fail while any writer holds
// the file.
TEST_F(Win32DeviceFileSystemTest, OpensWithReadSharingOnly) {
  const std::wstring path = Wide(temp.Write("storage_card/TZ1.PFU", "data"));
  {
    // Another reader that shares reading: both may read.
    const HANDLE reader =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_NE(files.Open(u"\\Storage Card\\TZ1.PFU"), nullptr);
    ::CloseHandle(reader);
  }
  {
    // A writer, even one that shares everything: the device's open does not share writing.
    const HANDLE writer = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(files.Open(u"\\Storage Card\\TZ1.PFU"), nullptr);
    // Even a writer that shares writing blocks the open, because the device's open does not grant
    // write sharing.
    EXPECT_EQ(files.LastError(), kSharingViolation);
    ::CloseHandle(writer);
  }
}

TEST_F(Win32DeviceFileSystemTest, SeekAndReadLikeTheDevice) {
  temp.Write("storage_card/F", "0123456789");
  auto file = files.Open(u"\\Storage Card\\F");
  ASSERT_NE(file, nullptr);
  char buffer[8] = {};
  std::uint32_t got = 0;
  // From offset 6 of ten bytes, a request for 8 returns the 4 that remain.
  ASSERT_TRUE(file->Seek(6));
  ASSERT_TRUE(file->Read(buffer, 8, got));
  EXPECT_EQ(std::string(buffer, got), "6789");  // a short read at the end is no failure
  ASSERT_TRUE(file->Seek(100));                 // beyond the end is allowed
  ASSERT_TRUE(file->Read(buffer, 8, got));
  EXPECT_EQ(got, 0u);
  // The distance is a signed 32-bit value on the device.
  EXPECT_TRUE(file->Seek(0x7FFFFFFF));
  // 0x80000000 is negative as a signed 32-bit distance, so the seek fails with the negative-seek
  // code.
  EXPECT_FALSE(file->Seek(0x80000000));
  EXPECT_EQ(files.LastError(), kNegativeSeek);
}

// The order is byte order ("TZ10" before "TZ2", upper case before lower). "TZ.PFU.txt" does not
// end in ".PFU" and is left out.
TEST_F(Win32DeviceFileSystemTest, SearchMatchesLongNamesInOrder) {
  for (const char* name : {"TZ2.PFU", "tz1.pfu", "TZ10.PFU", "TZ.PFU.txt", "NK.OUT"}) {
    temp.Write(std::string("storage_card/") + name, "");
  }
  temp.MakeDir("storage_card/TZdir.PFU");  // the device reports folders too
  // Names whose generated 8.3 short names would match TZ*.PFU: only long names count.
  temp.Write("storage_card/TZ5.PFUX", "");
  temp.Write("storage_card/TZ long name.PFU1", "");
  EXPECT_EQ(Search(u"\\Storage Card\\TZ*.PFU"),
            (std::vector<std::string>{"TZ10.PFU", "TZ2.PFU", "TZdir.PFU", "tz1.pfu"}));
  // A plain name without wildcards is found on its own.
  EXPECT_EQ(Search(u"\\Storage Card\\NK.OUT"), (std::vector<std::string>{"NK.OUT"}));
  temp.Write("root/TZ9.PFU", "");
  // A root search lists the root folder only.
  EXPECT_EQ(Search(u"\\TZ*.PFU"), (std::vector<std::string>{"TZ9.PFU"}));
}

TEST_F(Win32DeviceFileSystemTest, FailedSearches) {
  temp.Write("storage_card/NK.OUT", "");
  struct Case {
    std::u16string_view pattern;
    std::uint32_t error;
  };
  // An empty pattern after "\Storage Card\" matches nothing, so the error is "file not found". A
  // missing folder gives "path not found". A wildcard in the folder, "..", or no leading backslash
  // gives "invalid name".
  const Case cases[] = {
      {u"\\Storage Card\\TZ*.PFU", kErrorFileNotFound},
      {u"\\Storage Card\\", kErrorFileNotFound},
      {u"\\Missing\\TZ*.PFU", kErrorPathNotFound},
      {u"\\Sto*\\NK.OUT", kErrorInvalidName},
      {u"\\..\\*", kErrorInvalidName},
      {u"TZ*.PFU", kErrorInvalidName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.pattern));
    EXPECT_EQ(files.FindFirst(c.pattern), nullptr);
    EXPECT_EQ(files.LastError(), c.error);
  }
}

}  // namespace
}  // namespace platform
