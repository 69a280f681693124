// Folders whose paths are longer than PATH_MAX: listed, read, inspected and
// locked like any other.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "platform/files/directory_listing.h"
#include "platform/files/file.h"
#include "platform/files/folder_lock.h"
#include "platform/files/path_info.h"
#include "testing/test_support.h"

namespace platform {
namespace {

TEST(LongPaths, AFolderBeyondPathMaxListsReadsInspectsAndLocks) {
  testing_support::TempDir dir;
  // The assertion below makes sure the path really exceeds PATH_MAX. Without it, a shorter path
  // would take the plain calls and the test would prove nothing about long paths.
  const std::string deep = testing_support::MakeDeepFolder(dir.path(), 50, std::string(100, 'd'));
  ASSERT_GT(deep.size(), std::size_t{PATH_MAX});
  testing_support::WriteInDeepFolder(deep, "NK.out", "kernel");

  DirectoryListing listing(deep);
  ASSERT_TRUE(listing.IsOpen()) << listing.ErrorText();
  std::set<std::string> names;
  for (std::string name; listing.Next(name);) names.insert(name);
  // A listing also yields "." and "..", so the set must hold exactly three names.
  EXPECT_EQ(names, (std::set<std::string>{".", "..", "NK.out"}));

  CFile file(JoinPath(deep, "NK.out"), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
  char buffer[16];
  EXPECT_EQ(std::string(buffer, file.Read(buffer, sizeof buffer)), "kernel");

  EXPECT_EQ(InspectPath(deep).kind, PathKind::folder);
  EXPECT_EQ(InspectPath(JoinPath(deep, "NK.out")).kind, PathKind::file);
  // The folder is reached and only the last component is absent, so the answer must be missing
  // rather than unknown.
  EXPECT_EQ(InspectPath(JoinPath(deep, "EB.out")).kind, PathKind::missing);

  FolderLock lock;
  std::string error;
  // Locking must work on a folder beyond PATH_MAX, and error carries the reason if it does not.
  EXPECT_EQ(lock.TryLock(deep, error), LockResult::locked) << error;
}

}  // namespace
}  // namespace platform
