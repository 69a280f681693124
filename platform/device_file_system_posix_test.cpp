/*
 * Tests how the device matches names, and how PosixDeviceFileSystem maps device paths onto a card
 * folder and a root folder in a temporary directory. The fixture builds both folders and the file
 * system over them. Its Search helper walks a FindFirst/Next search to its end. The tests cover
 * opening and reading, paths refused with errno values, seeking and reading past the end, and
 * searches that succeed or fail with the device's error codes.
 */
#include "platform/device_file_system_posix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/debug_output.h"
#include "platform/test_support.h"

namespace platform {
namespace {

// "TZ*.PFU" matches "TZ.PFU" because a star may be empty. "SBOOT*.OUT" matches "SBOOT.OUT.OUT"
// only after the star backtracks past the first ".OUT".
TEST(DeviceNameMatchesTest, PatternsAsTheDeviceMatchesThem) {
  struct Case {
    std::u16string_view pattern, name;
    bool matches;
  };
  const Case cases[] = {
      {u"TZ*.PFU", u"TZ1.PFU", true},      {u"TZ*.PFU", u"tz1.pfu", true},   {u"TZ*.PFU", u"TZ.PFU", true},
      {u"TZ*.PFU", u"TZ1.PFU.bak", false}, {u"TZ*.PFU", u"XTZ1.PFU", false}, {u"SBOOT*.OUT", u"SBOOT.OUT.OUT", true},
      {u"NK.OUT", u"nk.out", true},        {u"NK.OUT", u"NK.OUTX", false},   {u"NK?.OUT", u"NK1.OUT", true},
      {u"NK?.OUT", u"NK.OUT", false},      {u"*", u"anything", true},        {u"*A*B", u"xxAyyAzzB", true},
      {u"*A*B", u"xxAyyAzzBq", false},     {u"\u00E9*", u"\u00C9X", false},  // ASCII folding only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.pattern) + " ~ " + ToUtf8(c.name));
    EXPECT_EQ(DeviceNameMatches(c.pattern, c.name), c.matches);
  }
}

class PosixDeviceFileSystemTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so temp must be declared before card and root, which
  // are created inside it.
  PosixDeviceFileSystemTest() : card(temp.MakeDir("card")), root(temp.MakeDir("root")), files(card, root) {}

  // A failed FindFirst gives an empty list, and its error is left unchecked here. Only a search
  // run to its end must leave the no-more-files code.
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
  PosixDeviceFileSystem files;
};

TEST_F(PosixDeviceFileSystemTest, MapsTheCardAndTheRoot) {
  temp.Write("card/NK.OUT", "card");
  temp.Write("root/NK.OUT", "root");
  temp.MakeDir("root/Windows");
  temp.Write("root/Windows/a.txt", "deep");
  struct Case {
    std::u16string_view path;
    std::string content;
  };
  // The upper-case card prefix still selects the card. A root path reaches nested folders such as
  // "\Windows\a.txt".
  const Case cases[] = {{u"\\Storage Card\\NK.OUT", "card"},
                        {u"\\STORAGE CARD\\NK.OUT", "card"},
                        {u"\\NK.OUT", "root"},
                        {u"\\Windows\\a.txt", "deep"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    auto file = files.Open(c.path);
    ASSERT_NE(file, nullptr);
    // Sixteen bytes hold every content in the table, so one read returns the whole file.
    char buffer[16] = {};
    std::uint32_t got = 0;
    ASSERT_TRUE(file->Read(buffer, sizeof buffer, got));
    EXPECT_EQ(std::string(buffer, got), c.content);
    EXPECT_EQ(file->Length(), c.content.size());
  }
}

TEST_F(PosixDeviceFileSystemTest, RefusesWhatTheDeviceCannotOpen) {
  temp.Write("card/NK.OUT", "x");
  temp.Write("secret", "outside");
  temp.MakeDir("card/TZ1.PFU");
  struct Case {
    std::u16string_view path;
    std::uint32_t error;
  };
  // ".." never escapes to "secret" and is refused with EINVAL, as are a path without a leading
  // backslash, a '/' inside a component and a doubled backslash. A folder opened as a file gives
  // EISDIR.
  const Case cases[] = {
      {u"\\Storage Card\\MISSING.OUT", ENOENT},
      {u"\\Storage Card\\..\\..\\secret", EINVAL},
      {u"\\..\\secret", EINVAL},
      {u"NK.OUT", EINVAL},
      {u"\\Storage Card\\a/b", EINVAL},
      {u"\\Storage Card\\TZ1.PFU", EISDIR},
      {u"\\Storage Card\\\\NK.OUT", EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(files.Open(c.path), nullptr);
    EXPECT_EQ(files.LastError(), c.error);
  }
}

// Seeking to 6 and asking for 8 bytes of a 10-byte file returns the last 4.
TEST_F(PosixDeviceFileSystemTest, SeekAndReadLikeTheDevice) {
  temp.Write("card/F", "0123456789");
  auto file = files.Open(u"\\Storage Card\\F");
  ASSERT_NE(file, nullptr);
  char buffer[8] = {};
  std::uint32_t got = 0;
  ASSERT_TRUE(file->Seek(6));
  ASSERT_TRUE(file->Read(buffer, 8, got));
  EXPECT_EQ(std::string(buffer, got), "6789");  // a short read at the end is no failure
  ASSERT_TRUE(file->Seek(100));                 // beyond the end is allowed
  ASSERT_TRUE(file->Read(buffer, 8, got));
  EXPECT_EQ(got, 0u);
  // The distance is a signed 32-bit value on the device.
  EXPECT_TRUE(file->Seek(0x7FFFFFFF));
  // 0x80000000 does not fit a signed 32-bit distance, so the seek fails with EINVAL.
  EXPECT_FALSE(file->Seek(0x80000000));
  EXPECT_EQ(files.LastError(), static_cast<std::uint32_t>(EINVAL));
}

// Folders are listed alongside files, and results come back in byte order, upper case first.
TEST_F(PosixDeviceFileSystemTest, SearchMatchesBareNamesInOrder) {
  for (const char* name : {"TZ2.PFU", "tz1.pfu", "TZ10.PFU", "TZ.PFU.txt", "NK.OUT"})
    temp.Write(std::string("card/") + name, "");
  temp.MakeDir("card/TZdir.PFU");  // the device reports folders too
  EXPECT_EQ(Search(u"\\Storage Card\\TZ*.PFU"),
            (std::vector<std::string>{"TZ10.PFU", "TZ2.PFU", "TZdir.PFU", "tz1.pfu"}));
  // "*" matches every entry of the card folder, including "TZ.PFU.txt".
  EXPECT_EQ(Search(u"\\Storage Card\\*"),
            (std::vector<std::string>{"NK.OUT", "TZ.PFU.txt", "TZ10.PFU", "TZ2.PFU", "TZdir.PFU", "tz1.pfu"}));
  temp.Write("root/TZ9.PFU", "");
  EXPECT_EQ(Search(u"\\TZ*.PFU"), (std::vector<std::string>{"TZ9.PFU"}));
}

TEST_F(PosixDeviceFileSystemTest, FailedSearches) {
  temp.Write("card/NK.OUT", "");
  struct Case {
    std::u16string_view pattern;
    std::uint32_t error;
  };
  // "\Storage Card\" leaves an empty pattern that matches no name, so the error is "file not
  // found". A missing folder gives "path not found". A wildcard in the folder part, "..", or a
  // path with no backslash gives "invalid name".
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
