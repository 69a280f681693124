/*
 * Checks WalkFolders against built trees: which folders hold a wanted entry, including the root
 * itself, how links are treated, that unreadable and unsearchable folders are named as failures
 * while the walk goes on, and that a tree 2200 levels deep is walked with only 16 descriptors.
 * Tests needing permissions, links or descriptor limits run only off Win32 and do their walk in an
 * unprivileged child, which reports its outcome through a numbered return code.
 */
#include "platform/files/folder_walk.h"

#include <gtest/gtest.h>

#include <algorithm>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/files/directory_listing.h"
#include "testing/test_support.h"

namespace platform {
namespace {

using testing_support::TempDir;

// Matches names beginning with "md5cs" and exactly "NK.out", so e/NK.bin is not wanted, while a
// folder named md5cs.txt is, since entries of every kind are asked about.
bool Wanted(const std::string& name) { return name.starts_with("md5cs") || name == "NK.out"; }

// walk.folders comes in no particular order, so both sides are sorted before comparing.
std::vector<std::string> Sorted(std::vector<std::string> folders) {
  std::sort(folders.begin(), folders.end());
  return folders;
}

// Builds a tree under dir: a path ending in '/' is a folder, any other a file.
void Build(const TempDir& dir, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    // A trailing '/' marks a folder; the slash is removed before the folder is made.
    if (path.back() == '/') {
      dir.MakeDir(path.substr(0, path.size() - 1));
    } else {
      dir.Write(path, "x");
    }
  }
}

TEST(WalkFolders, FindsEveryFolderHoldingAWantedNameAndNoOtherFolder) {
  TempDir dir;
  Build(dir, {"a/", "a/md5cs.txt", "a/docs/", "a/docs/readme.txt", "a/old/", "a/old/md5cs_1.txt", "b/", "b/NK.out",
              "c/", "d/", "d/x/", "d/x/y/", "d/x/y/md5cs.txt/", "e/", "e/NK.bin"});
  const std::string a = dir.Join("a");
  // Found: a and a/old for their md5cs files, b for NK.out, d/x/y for its md5cs.txt folder; docs,
  // c, d, d/x, e and the empty md5cs.txt folder hold nothing wanted.
  const std::vector<std::string> expected = {a, JoinPath(a, "old"), dir.Join("b"),
                                             JoinPath(JoinPath(dir.Join("d"), "x"), "y")};
  const FolderWalk walk = WalkFolders(dir.path(), Wanted);
  EXPECT_EQ(Sorted(walk.folders), expected);
  EXPECT_TRUE(walk.failures.empty());

  // A wanted file directly under the root makes the root itself one more found folder.
  dir.Write("md5cs.txt", "x");
  const FolderWalk withRoot = WalkFolders(dir.path(), Wanted);
  EXPECT_EQ(withRoot.folders.size(), expected.size() + 1) << "the root counts like any folder";
  EXPECT_NE(std::find(withRoot.folders.begin(), withRoot.folders.end(), dir.path()), withRoot.folders.end());
}

#ifndef _WIN32
TEST(WalkFolders, FollowsALinkGivenAsTheRootAndNoLinkBelowIt) {
  TempDir dir;
  Build(dir, {"tree/", "tree/a/", "tree/a/md5cs.txt"});
  // tree/link points at tree/a, but a link below the root is not followed, so tree/a is found only
  // once; walking through the root link reports the found folder under the link's own name,
  // root/a.
  ASSERT_EQ(::symlink(dir.Join("tree/a").c_str(), dir.Join("tree/link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.Join("tree").c_str(), dir.Join("root").c_str()), 0);
  EXPECT_EQ(WalkFolders(dir.Join("tree"), Wanted).folders, std::vector<std::string>{dir.Join("tree/a")});
  EXPECT_EQ(WalkFolders(dir.Join("root"), Wanted).folders, std::vector<std::string>{dir.Join("root/a")});
}

// Permissions do not stop root, so the walk runs as nobody in a child.
TEST(WalkFolders, NamesEveryFolderItCannotEnterAndWalksOn) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  Build(dir, {"ok/", "ok/md5cs.txt", "locked/", "locked/md5cs.txt", "unsearchable/", "unsearchable/md5cs.txt", "zz/",
              "zz/md5cs.txt"});
  // Mode 0 folders can be neither listed nor entered; mode 0644 folders can be listed but not
  // entered. Both must appear as failures, while ok and zz on either side are still found.
  ASSERT_EQ(::chmod(dir.Join("locked").c_str(), 0), 0);
  ASSERT_EQ(::chmod(dir.Join("unsearchable").c_str(), 0644), 0);
  const int result = testing_support::RunUnprivileged([&] {
    const FolderWalk walk = WalkFolders(dir.path(), Wanted);
    std::vector<std::string> failed;
    for (const WalkFailure& failure : walk.failures) {
      if (failure.error != "Permission denied") return 1;
      failed.push_back(failure.folder);
    }
    if (Sorted(failed) != std::vector<std::string>{dir.Join("locked"), dir.Join("unsearchable")}) return 2;
    if (Sorted(walk.folders) != std::vector<std::string>{dir.Join("ok"), dir.Join("zz")}) return 3;
    return 0;
  });
  EXPECT_EQ(result, 0) << "1: another reason, 2: not every folder named, 3: folders found";
}

// 2200 levels, a path of more than PATH_MAX bytes, under a limit of 16
// descriptors: a walk that held one descriptor per level would stop early.
TEST(WalkFolders, AnyDepthAndPathLengthWithAFewDescriptors) {
  TempDir dir;
  // Two chains of 1100 levels each: middle holds md5cs.txt at depth 1100, and bottom, middle
  // followed by the second chain below it, holds NK.out at depth 2200.
  const std::string middle = testing_support::MakeDeepFolder(dir.path(), 1100, "d");
  testing_support::WriteInDeepFolder(middle, "md5cs.txt", "x");
  const std::string bottom = middle + testing_support::MakeDeepFolder(middle, 1100, "d").substr(middle.size());
  testing_support::WriteInDeepFolder(bottom, "NK.out", "x");
  ASSERT_GT(bottom.size(), std::size_t{PATH_MAX});
  const int result = testing_support::RunUnprivileged([&] {
    // 16 descriptors, far fewer than the 2200 levels the walk goes through.
    const rlimit few{16, 16};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return 1;
    const FolderWalk walk = WalkFolders(dir.path(), Wanted);
    if (!walk.failures.empty()) return 2;
    return Sorted(walk.folders) == std::vector<std::string>{middle, bottom} ? 0 : 3;
  });
  EXPECT_EQ(result, 0) << "1: no limit set, 2: a folder not entered, 3: folders found";
}
#endif

}  // namespace
}  // namespace platform
