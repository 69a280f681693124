/*
 * Exercises WriteFileInPlace and OutputFile in a fresh temporary folder, checking the final
 * contents, when an existing name is kept or replaced, and that no ".tmp" file is left behind.
 * Entries lists the folder so a test can assert exactly which names remain. The POSIX-only tests
 * fork children, which set the temporary prefix and install the signal cleanup before opening any
 * output file, then check how each child ended and what stayed on disk.
 */
#include "platform/files/file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/files/directory_listing.h"
#include "testing/test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace platform {
namespace {

using testing_support::TempDir;

// Every entry of dir but "." and "..".
std::set<std::string> Entries(const std::string& dir) {
  DirectoryListing listing(dir);
  std::set<std::string> names;
  // Skipping "." and ".." means an empty set is a truly empty folder, hidden ".tmp" files
  // included.
  for (std::string name; listing.Next(name);) {
    if (name != "." && name != "..") names.insert(name);
  }
  return names;
}

TEST(WriteFileInPlace, WritesReplacesOnlyWhenAskedAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::string error;
  ASSERT_EQ(WriteFileInPlace(dir.path(), "md5cs.txt", "Kernel : 1\r\n", false, error), WriteFailure::none) << error;
  EXPECT_EQ(dir.Read("md5cs.txt"), "Kernel : 1\r\n");

  // The name is taken and replace is false, so Open returns exists from CheckTarget before any
  // temporary file is created.
  EXPECT_EQ(WriteFileInPlace(dir.path(), "md5cs.txt", "Kernel : 2\r\n", false, error), WriteFailure::exists);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(dir.Read("md5cs.txt"), "Kernel : 1\r\n") << "an existing file is kept";

  ASSERT_EQ(WriteFileInPlace(dir.path(), "md5cs.txt", "Kernel : 3\r\n", true, error), WriteFailure::none) << error;
  EXPECT_EQ(dir.Read("md5cs.txt"), "Kernel : 3\r\n");
  // Only the target is left: rename consumes the temporary file, and after a successful link it is
  // unlinked.
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"md5cs.txt"});
}

TEST(WriteFileInPlace, FolderThatCannotBeWrittenFailsWithTheReason) {
  TempDir dir;
  std::string error;
  // The missing folder makes lstat fail with ENOENT, which counts as a free name; creating the
  // temporary file there then fails, giving system.
  EXPECT_EQ(WriteFileInPlace(dir.Join("missing"), "md5cs.txt", "x", false, error), WriteFailure::system);
  EXPECT_FALSE(error.empty());
  dir.MakeDir("md5cs.txt");
  error.clear();
  // CheckTarget tests for a folder before it looks at replace, so replacing does not help.
  EXPECT_EQ(WriteFileInPlace(dir.path(), "md5cs.txt", "x", true, error), WriteFailure::notRegular)
      << "a folder is not replaced";
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"md5cs.txt"});
}

TEST(OutputFile, NothingAppearsUnderTheNameUntilCommitAndAnUncommittedFileLeavesNothing) {
  TempDir dir;
  std::string error;
  {
    OutputFile file;
    ASSERT_EQ(file.Open(dir.path(), "out.bin", false, error), WriteFailure::none) << error;
    ASSERT_TRUE(file.Write("part", error)) << error;
    EXPECT_EQ(Entries(dir.path()).count("out.bin"), 0u);
  }
  // The destructor's Discard unlinks the uncommitted temporary file.
  EXPECT_TRUE(Entries(dir.path()).empty()) << "the temporary file goes with the object";

  OutputFile file;
  ASSERT_EQ(file.Open(dir.path(), "out.bin", false, error), WriteFailure::none) << error;
  ASSERT_TRUE(file.Write("one ", error) && file.Write("two", error)) << error;
  dir.Write("out.bin", "taken meanwhile");
  // Commit checks the name again; with replace false it finds the new file, returns exists and
  // discards the temporary file.
  EXPECT_EQ(file.Commit(error), WriteFailure::exists) << "a name taken since Open is not replaced";
  EXPECT_EQ(dir.Read("out.bin"), "taken meanwhile");
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"out.bin"});
}

TEST(OutputFile, AppendedZerosLieBetweenTheWritesAndCanEndTheFile) {
  TempDir dir;
  std::string error;
  OutputFile file;
  ASSERT_EQ(file.Open(dir.path(), "image.bin", false, error), WriteFailure::none) << error;
  ASSERT_TRUE(file.Write("head", error) && file.AppendZeros(5, error) && file.Write("tail", error)) << error;
  ASSERT_TRUE(file.AppendZeros(0, error) && file.AppendZeros(3, error)) << error;
  ASSERT_EQ(file.Commit(error), WriteFailure::none) << error;
  // Expected length: 4 + 5 + 4 + 0 + 3 = 16 bytes, so zeros appended last still extend the file.
  EXPECT_EQ(dir.Read("image.bin"), std::string("head\0\0\0\0\0tail\0\0\0", 16));
}

#ifndef _WIN32
TEST(OutputFile, NeverWritesThroughALinkOrIntoAPipe) {
  TempDir dir;
  dir.Write("target", "kept");
  // lstat does not follow the link, so it is reported as a link and its target is never touched.
  ASSERT_EQ(::symlink(dir.Join("target").c_str(), dir.Join("link").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.Join("fifo").c_str(), 0600), 0);
  std::string error;
  for (const char* name : {"link", "fifo"}) {
    SCOPED_TRACE(name);
    for (const bool replace : {false, true}) {
      error.clear();
      EXPECT_EQ(WriteFileInPlace(dir.path(), name, "new", replace, error), WriteFailure::notRegular);
      EXPECT_FALSE(error.empty());
    }
  }
  EXPECT_EQ(dir.Read("target"), "kept");
  // The refusal comes before the temporary file is created, so the folder holds only what the test
  // made.
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"fifo", "link", "target"}));
}

TEST(OutputFile, SigtermRemovesTheTemporaryFileAndEndsTheProcessAsTheSignalWould) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SetTemporaryFilePrefix("writer-test");
      InstallTemporaryFileCleanup();
      OutputFile file;
      std::string error;
      // Exit code 2 marks a setup failure, so a status check can tell it apart from the signal.
      if (file.Open(dir.path(), "out.bin", false, error) != WriteFailure::none || !file.Write("partial", error)) {
        ::_exit(2);
      }
      (void)::raise(signal);
      ::_exit(3);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit means the handler did not re-raise the signal with the default action.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(Entries(dir.path()).empty());
  }
}

// A signal may come at any moment of a write, also while the temporary file
// is being created: a child writes one file after another, and is ended by
// SIGTERM after a varying time, again and again. No temporary file may stay.
TEST(OutputFile, ASignalAtAnyMomentLeavesNoTemporaryFile) {
  TempDir dir;
  std::set<std::string> left;
  // Each attempt kills a writer after 200 + (attempt*997)%3000 microseconds (200 for attempt 0,
  // 1197 for 1, 3191 for 3), and the loop stops at the first leftover.
  for (int attempt = 0; attempt < 200 && left.empty(); ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SetTemporaryFilePrefix("writer-test");
      InstallTemporaryFileCleanup();
      // Four names with replace true, so each Commit renames and every iteration arms and disarms
      // a slot.
      for (int i = 0;; ++i) {
        std::string error;
        (void)WriteFileInPlace(dir.path(), "out" + std::to_string(i % 4) + ".bin", "content", true, error);
      }
    }
    ::usleep(static_cast<useconds_t>(200 + (attempt * 997) % 3000));
    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child loops forever, so it can only end by the signal.
    ASSERT_TRUE(WIFSIGNALED(status));
    for (const std::string& name : Entries(dir.path())) {
      // Only ".tmp" names count; any out*.bin present is a finished commit.
      if (name.ends_with(".tmp")) left.insert(name);
    }
  }
  EXPECT_EQ(left, std::set<std::string>{});
}
#endif

}  // namespace
}  // namespace platform
