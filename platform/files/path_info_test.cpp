/*
 * Checks InspectPath's kind, identity and error for a path of each kind. It then checks that
 * different spellings of one folder share an identity while its neighbours do not. A found kind
 * must carry an identity and no error text; missing and unknown must carry the reverse.
 */
#include "platform/files/path_info.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/files/directory_listing.h"
#include "testing/test_support.h"

namespace platform {
namespace {

using testing_support::TempDir;

TEST(InspectPath, TellsWhatStandsUnderAPathAndWhetherTwoPathsMeetOneFolder) {
  TempDir dir;
  const std::string folder = dir.MakeDir("release");
  const std::string file = dir.Write("release/md5cs.txt", "x");
  struct Case {
    std::string path;
    PathKind kind;
  };
  std::vector<Case> cases = {
      {folder, PathKind::folder},
      {file, PathKind::file},
      {dir.Join("missing"), PathKind::missing},
      {JoinPath(dir.Join("missing"), "md5cs.txt"), PathKind::missing},
  };
#ifndef _WIN32
  // Only POSIX can make a FIFO and a symbolic link here, so those cases run outside Windows only.
  ASSERT_EQ(::mkfifo(dir.Join("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink(folder.c_str(), dir.Join("link").c_str()), 0);
  cases.push_back({dir.Join("fifo"), PathKind::other});
  cases.push_back({dir.Join("link"), PathKind::folder});
  cases.push_back({JoinPath(file, "x"), PathKind::unknown});  // a file in a file's place: "Not a directory"
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const PathInfo info = InspectPath(c.path);
    EXPECT_EQ(info.kind, c.kind);
    // Only folder, file and other count as found.
    const bool found = c.kind != PathKind::missing && c.kind != PathKind::unknown;
    EXPECT_EQ(info.identity.empty(), !found);
    EXPECT_EQ(info.error.empty(), found) << info.error;
  }

  const std::string identity = InspectPath(folder).identity;
  EXPECT_EQ(InspectPath(JoinPath(folder, ".")).identity, identity);
  // Both this spelling and the "." above reach the folder by another route, so the identity must
  // not change.
  EXPECT_EQ(InspectPath(JoinPath(JoinPath(dir.path(), "release"), "")).identity, identity);
  // The parent folder and the file inside must differ, so the identity is not shared between
  // neighbours.
  EXPECT_NE(InspectPath(dir.path()).identity, identity);
  EXPECT_NE(InspectPath(file).identity, identity);
#ifndef _WIN32
  EXPECT_EQ(InspectPath(dir.Join("link")).identity, identity) << "a link leads to the folder itself";
#endif
}

}  // namespace
}  // namespace platform
