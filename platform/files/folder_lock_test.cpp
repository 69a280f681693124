/*
 * Checks FolderLock from separate threads: while one holder has a folder, the same folder reached
 * by other paths reports busy and a different folder locks freely; once the holder is destroyed
 * the folder locks again, and a missing folder is unavailable with a reason given.
 */
#include "platform/files/folder_lock.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/files/directory_listing.h"
#include "testing/test_support.h"

namespace platform {
namespace {

using testing_support::TempDir;

// TryLock of dir by a holder on a thread of its own, released at once.
LockResult TryElsewhere(const std::string& dir) {
  // Overwritten inside the thread; join makes that write visible before it is returned.
  LockResult result = LockResult::unavailable;
  std::thread([&] {
    FolderLock lock;
    std::string error;
    result = lock.TryLock(dir, error);
  }).join();
  return result;
}

TEST(FolderLock, OneHolderAtATimeWhicheverPathReachesTheFolder) {
  TempDir dir;
  const std::string release = dir.MakeDir("release");
  dir.MakeDir("release/sub");
  dir.MakeDir("other");
  {
    FolderLock lock;
    std::string error;
    ASSERT_EQ(lock.TryLock(release, error), LockResult::locked) << error;
    EXPECT_EQ(TryElsewhere(release), LockResult::busy);
    // "release/." and "release/sub/.." both name the release folder by other paths.
    EXPECT_EQ(TryElsewhere(JoinPath(release, ".")), LockResult::busy);
    EXPECT_EQ(TryElsewhere(JoinPath(JoinPath(release, "sub"), "..")), LockResult::busy);
    EXPECT_EQ(TryElsewhere(dir.Join("other")), LockResult::locked) << "another folder is free";
  }
  EXPECT_EQ(TryElsewhere(release), LockResult::locked) << "released with its holder";
}

TEST(FolderLock, AFolderThatIsNotThereCannotBeLocked) {
  TempDir dir;
  FolderLock lock;
  std::string error;
  EXPECT_EQ(lock.TryLock(dir.Join("missing"), error), LockResult::unavailable);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace platform
