/*
 * Tests DirectoryListing, CurrentDirectory and JoinPath against real temporary folders. The tests
 * check that every entry comes back unfiltered, "." and ".." included, and that a path that cannot
 * be listed yields nothing and leaves the output untouched. They also check that paths over 260
 * characters are listed and reported whole, and that a join adds a separator only when one is
 * missing.
 */
#include "platform/files/directory_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "testing/test_support.h"

namespace {

using testing_support::TempDir;

// A multiset keeps duplicates, so an entry that is listed twice makes the comparison fail.
std::multiset<std::string> ListAll(const std::string& dir) {
  platform::DirectoryListing listing(dir);
  EXPECT_TRUE(listing.IsOpen());
  EXPECT_EQ(listing.ErrorText(), "");
  std::multiset<std::string> names;
  std::string name;
  while (listing.Next(name)) names.insert(name);
  return names;
}

// A folder path of more than 260 characters below base.
std::string DeepFolder(const TempDir& base) {
  std::string relative;
  // Five levels of 60 letters each plus four separators come to 304 characters below base, past
  // the 260 limit.
  for (int level = 0; level < 5; ++level)
    relative += (level ? "/" : "") + std::string(60, static_cast<char>('a' + level));
  return base.MakeDir(relative);
}

TEST(DirectoryListing, ListsEveryEntryUnfiltered) {
  TempDir dir;
  dir.Write("NK.out", "k");
  dir.Write("md5cs.txt", "m");
#ifdef _WIN32
  const std::string odd = "a b;c'x";
#else
  // The POSIX name also holds a double quote, a backslash and a carriage return, which Windows
  // file names cannot contain.
  const std::string odd = "a b;c'\"\\x\r";
#endif
  dir.Write(odd, "odd name");
  dir.MakeDir("sub.PFU");
  const std::multiset<std::string> expected = {".", "..", "NK.out", "md5cs.txt", odd, "sub.PFU"};
  EXPECT_EQ(ListAll(dir.path()), expected);
}

TEST(DirectoryListing, FolderThatCannotBeListedIsNotOpenAndYieldsNothing) {
  TempDir dir;
  dir.Write("file", "x");
  // A missing path and a regular file must both fail to list.
  for (const std::string& path : {dir.Join("missing"), dir.Join("file")}) {
    SCOPED_TRACE(path);
    platform::DirectoryListing listing(path);
    EXPECT_FALSE(listing.IsOpen());
    EXPECT_FALSE(listing.ErrorText().empty()) << "the system's reason";
    std::string name = "unchanged";
    EXPECT_FALSE(listing.Next(name));
    EXPECT_EQ(name, "unchanged");
  }
}

TEST(DirectoryListing, PathsLongerThan260CharactersWork) {
  TempDir base;
  const std::string deep = DeepFolder(base);
  ASSERT_GT(deep.size(), 260u);
  const std::string file = platform::JoinPath(deep, std::string(200, 'n') + ".out");
  // Write takes a path relative to base, so base's path and the separator after it are cut off.
  base.Write(file.substr(base.path().size() + 1), "x");
  EXPECT_EQ(ListAll(deep), (std::multiset<std::string>{".", "..", std::string(200, 'n') + ".out"}));
}

TEST(CurrentDirectory, ReturnsLongWorkingDirectoriesWhole) {
  TempDir base;
  const std::string deep = DeepFolder(base);
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(deep);
  const std::string current = platform::CurrentDirectory();
  // The working directory is restored right after the call, before any check, so later tests run
  // in the original directory.
  std::filesystem::current_path(saved);
  EXPECT_TRUE(std::filesystem::equivalent(current, deep)) << current;
  // The length check makes sure a cut-short result cannot pass.
  EXPECT_GE(current.size(), deep.size());
}

TEST(JoinPath, PutsOneSeparatorBetween) {
#ifdef _WIN32
  EXPECT_EQ(platform::JoinPath("C:\\rel", "NK.out"), "C:\\rel\\NK.out");
  // At a root that already ends in a separator, no second one is added.
  EXPECT_EQ(platform::JoinPath("C:\\", "NK.out"), "C:\\NK.out");
#else
  EXPECT_EQ(platform::JoinPath("/rel", "NK.out"), "/rel/NK.out");
  EXPECT_EQ(platform::JoinPath("/", "NK.out"), "/NK.out");
#endif
}

}  // namespace
