/*
 * Runs the shared FileSourceContractTest suite on MemoryFiles through MemoryFolder and
 * MemoryTraits. It then checks how each entry kind opens, reads and inspects, the failing-read and
 * shrunk behaviour, name refusal and listing order.
 */
#include "platform/memory/memory_files.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/directory_listing.h"
#include "platform/files/files_contract_test.h"

namespace platform {
namespace {

// A folder in memory.
struct MemoryFolder {
  // Gives the contract suite a held folder at path, plus Write and MakeDir helpers that add
  // entries to it. files is declared after memory, so it binds to an object that is already built.
  MemoryFiles memory;
  std::string path = JoinPath("memory", "release");
  FileSource& files = memory;

  // Each MemoryFolder has a fresh MemoryFiles, so adding the folder can only succeed.
  MemoryFolder() { EXPECT_TRUE(memory.AddFolder(path)); }
  std::string Write(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(memory.Add(path, name, MemoryEntryKind::regular, bytes));
    return JoinPath(path, name);
  }
  std::string MakeDir(const std::string& name) {
    EXPECT_TRUE(memory.Add(path, name, MemoryEntryKind::folder));
    return JoinPath(path, name);
  }
};

struct MemoryTraits {
  using Folder = MemoryFolder;
  // A path under a missing folder gets fileNotFound here, because ParentOf finds no entry and
  // OpenForReading falls through to that throw.
  static constexpr CFileException::Cause kMissingFolderCause = CFileException::fileNotFound;
};
INSTANTIATE_TYPED_TEST_SUITE_P(Memory, FileSourceContractTest, MemoryTraits);

TEST(MemoryFilesTest, EachKindOpensAndReadsAsTheHostsCounterpart) {
  MemoryFiles files;
  ASSERT_TRUE(files.AddFolder("r"));
  struct Case {
    std::string name;
    MemoryEntryKind kind;
    CFileException::Cause openCause;  // none: it opens
    PathKind inspected;
  };
  // Every case gets "bytes", but only the regular entry ever reads them.
  const Case cases[] = {
      {"NK.out", MemoryEntryKind::regular, CFileException::none, PathKind::file},
      {"EB.out", MemoryEntryKind::unreadable, CFileException::accessDenied, PathKind::file},
      {"SB.out", MemoryEntryKind::heldForWriting, CFileException::sharingViolation, PathKind::file},
      {"IP.out", MemoryEntryKind::device, CFileException::accessDenied, PathKind::other},
      {"md5cs.txt", MemoryEntryKind::folder, CFileException::accessDenied, PathKind::folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(files.Add("r", c.name, c.kind, "bytes"));
    const std::string path = JoinPath("r", c.name);
    EXPECT_EQ(files.Inspect(path).kind, c.inspected);
    CFileException::Cause cause = CFileException::none;
    try {
      char buffer[8];
      // Only the regular case reaches this read: its 5 bytes fit the 8-byte buffer, and cause
      // stays none.
      EXPECT_EQ(files.OpenForReading(path)->Read(buffer, sizeof buffer), 5u);
    } catch (const CFileException& e) {
      cause = e.cause();
    }
    EXPECT_EQ(cause, c.openCause);
  }
}

TEST(MemoryFilesTest, AFailingReadDeliversTheBytesThenFails) {
  MemoryFiles files;
  ASSERT_TRUE(files.AddFolder("r"));
  ASSERT_TRUE(files.Add("r", "NK.out", MemoryEntryKind::failingRead, "abc"));
  const auto file = files.OpenForReading(JoinPath("r", "NK.out"));
  char buffer[8];
  // All three bytes arrive first; only the read after them fails.
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 3u);
  try {
    (void)file->Read(buffer, sizeof buffer);
    ADD_FAILURE() << "the read after the bytes succeeded";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.cause(), CFileException::readError);
  }
}

TEST(MemoryFilesTest, AShrunkFileSaysItIsLongerThanTheBytesItReads) {
  MemoryFiles files;
  ASSERT_TRUE(files.AddFolder("r"));
  ASSERT_TRUE(files.Add("r", "NK.out", MemoryEntryKind::shrunk, "abc"));
  const auto file = files.OpenForReading(JoinPath("r", "NK.out"));
  EXPECT_EQ(file->GetLength(), 3 + kShrunkMissingBytes);
  char buffer[8];
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 3u);
  // A shrunk file ends quietly with 0 instead of throwing, unlike failingRead.
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 0u);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  ASSERT_NE(files.BytesOf(JoinPath("r", "NK.out")), nullptr);
  EXPECT_EQ(files.Inspect(JoinPath("r", "NK.out")).kind, PathKind::file);
}

TEST(MemoryFilesTest, RefusesNamesNoFolderHoldsAndListsInTheOrderAdded) {
  MemoryFiles files;
  ASSERT_TRUE(files.AddFolder("r"));
  EXPECT_FALSE(files.AddFolder("r"));
  // The explicit length keeps the embedded NUL in the name.
  for (const std::string& name : std::vector<std::string>{"", ".", "..", std::string("a\0b", 3), "a/b", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(files.Add("r", name, MemoryEntryKind::regular));
  }
  // The parent "missing" is not held, so nothing can be added under it.
  EXPECT_FALSE(files.Add("missing", "NK.out", MemoryEntryKind::regular));
  for (const char* name : {"z", "NK.out", "a"}) ASSERT_TRUE(files.Add("r", name, MemoryEntryKind::regular));
  EXPECT_FALSE(files.Add("r", "NK.out", MemoryEntryKind::regular)) << "a name is taken once";
  const auto listing = files.ListFolder("r");
  std::vector<std::string> names;
  for (std::string name; listing->Next(name);) names.push_back(name);
  // Listed in the order added, not sorted, so "z" comes before "a".
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "z", "NK.out", "a"}));
  // A regular file gives a listing that is not open.
  EXPECT_FALSE(files.ListFolder(JoinPath("r", "z"))->IsOpen());
}

}  // namespace
}  // namespace platform
