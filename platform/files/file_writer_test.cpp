#include "platform/files/file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/files/directory_listing.h"
#include "testing/test_support.h"

namespace platform {
namespace {

using testing_support::TempDir;

// Every entry of dir but "." and "..".
std::set<std::string> Entries(const std::string& dir) {
  DirectoryListing listing(dir);
  std::set<std::string> names;
  for (std::string name; listing.Next(name);) {
    if (name != "." && name != "..") names.insert(name);
  }
  return names;
}

TEST(WriteFileInPlace, WritesReplacesOnlyWhenAskedAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteFileInPlace(dir.path(), "md5cs.txt", "Kernel : 1\r\n", false, error)) << error;
  EXPECT_EQ(dir.Read("md5cs.txt"), "Kernel : 1\r\n");

  EXPECT_FALSE(WriteFileInPlace(dir.path(), "md5cs.txt", "Kernel : 2\r\n", false, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dir.Read("md5cs.txt"), "Kernel : 1\r\n") << "an existing file is kept";

  ASSERT_TRUE(WriteFileInPlace(dir.path(), "md5cs.txt", "Kernel : 3\r\n", true, error)) << error;
  EXPECT_EQ(dir.Read("md5cs.txt"), "Kernel : 3\r\n");
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"md5cs.txt"});
}

TEST(WriteFileInPlace, FolderThatCannotBeWrittenFailsWithTheReason) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(WriteFileInPlace(dir.Join("missing"), "md5cs.txt", "x", false, error));
  EXPECT_FALSE(error.empty());
  dir.MakeDir("md5cs.txt");
  error.clear();
  EXPECT_FALSE(WriteFileInPlace(dir.path(), "md5cs.txt", "x", true, error)) << "a folder is not replaced";
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"md5cs.txt"});
}

}  // namespace
}  // namespace platform
