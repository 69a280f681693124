/*
 * Runs the shared device file system tests against PosixDeviceFileSystem with the errno values
 * this host reports. It adds cases for DeviceNameMatches and for the order of search results.
 */
#include "platform/device/device_file_system_posix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/device/device_file_system_contract_test.h"
#include "platform/device/device_name_match.h"

namespace platform {
namespace {

TEST(DeviceNameMatchesTest, PatternsAsTheDeviceMatchesThem) {
  struct Case {
    std::u16string_view pattern, name;
    bool matches;
  };
  // '*' may match nothing (TZ.PFU) but the match must reach the name's end (TZ1.PFU.bak fails),
  // '?' takes exactly one character, and "*A*B" must end on B.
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

struct PosixTraits {
  using Device = FolderDevice<PosixTraits>;
  using FileSystem = PosixDeviceFileSystem;
  // Seeks at 0x80000000 and refused paths both report EINVAL; a missing file reports ENOENT, a
  // folder EISDIR.
  static constexpr std::uint32_t kNegativeSeekError = EINVAL;
  static constexpr std::uint32_t kMissingFileError = ENOENT;
  static constexpr std::uint32_t kOpenFolderError = EISDIR;
  static constexpr std::uint32_t kInvalidPathError = EINVAL;
  static FileSystem Make(const std::string& card, const std::string& root) { return FileSystem(card, root); }
};
INSTANTIATE_TYPED_TEST_SUITE_P(Posix, DeviceFileSystemTest, PosixTraits);

using PosixDeviceFileSystemTest = DeviceFileSystemTest<PosixTraits>;

TEST_F(PosixDeviceFileSystemTest, SearchMatchesBareNamesInOrder) {
  for (const char* name : {"TZ2.PFU", "tz1.pfu", "TZ10.PFU", "TZ.PFU.txt", "NK.OUT"})
    device.temp.Write(std::string("storage_card/") + name, "");
  device.temp.MakeDir("storage_card/TZdir.PFU");  // the device reports folders too
  // Code-unit order puts uppercase before lowercase and "TZ10" before "TZ2" ('1' < '2'); the
  // folder matches, TZ.PFU.txt does not.
  EXPECT_EQ(Search(u"\\Storage Card\\TZ*.PFU"),
            (std::vector<std::string>{"TZ10.PFU", "TZ2.PFU", "TZdir.PFU", "tz1.pfu"}));
  EXPECT_EQ(Search(u"\\Storage Card\\*"),
            (std::vector<std::string>{"NK.OUT", "TZ.PFU.txt", "TZ10.PFU", "TZ2.PFU", "TZdir.PFU", "tz1.pfu"}));
  device.temp.Write("root/TZ9.PFU", "");
  // A root search sees only the root folder, not the card's files.
  EXPECT_EQ(Search(u"\\TZ*.PFU"), (std::vector<std::string>{"TZ9.PFU"}));
}

}  // namespace
}  // namespace platform
