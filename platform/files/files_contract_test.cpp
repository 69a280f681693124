// The contract of CFile and DirectoryListing that both platform layers keep:
// built natively against the POSIX layer and cross-built, under Wine, against
// the Win32 one. Boundary cases of the implementations: sizes around the
// read-ahead block, path lengths around the 260-character limit of the ANSI
// calls, many directory entries, a file another process writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/files/directory_listing.h"
#include "platform/files/file.h"
#include "testing/test_support.h"

namespace platform {

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

constexpr unsigned kFlags = CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary;
constexpr std::uint32_t kChunk = 1024;                   // what the digest reads at a time
constexpr std::size_t kBlock = std::size_t{256} * 1024;  // the read-ahead block of both layers
constexpr std::size_t kAnsiPathLimit = 260;              // MAX_PATH, with the terminating zero

// Writes bytes to path through std::filesystem, which reaches long paths on both platforms.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(fs::path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  ASSERT_TRUE(out) << "cannot write " << path;
}

// The whole content of path, read the way the digest reads it.
std::string ReadInChunks(const std::string& path) {
  CFile file(path, kFlags);
  std::string got;
  char buffer[kChunk];
  while (const std::uint32_t n = file.Read(buffer, kChunk)) {
    EXPECT_LE(n, kChunk);
    got.append(buffer, n);
  }
  EXPECT_EQ(file.Read(buffer, kChunk), 0u) << "the end of the file stays the end";
  return got;
}

// Each name the listing of dir returns, with how often it came.
std::map<std::string, int> ListCounts(const std::string& dir) {
  platform::DirectoryListing listing(dir);
  EXPECT_TRUE(listing.IsOpen()) << dir;
  std::map<std::string, int> counts;
  std::string name;
  while (listing.Next(name)) ++counts[name];
  EXPECT_FALSE(listing.Next(name)) << "the end of the listing stays the end";
  return counts;
}

// The cause of the exception that opening path throws; none when it opens.
CFileException::Cause CauseOfOpening(const std::string& path, std::string* text = nullptr) {
  try {
    CFile file(path, kFlags);
  } catch (const CFileException& e) {
    EXPECT_EQ(e.fileName(), path);
    if (text) *text = e.ErrorText();
    return e.cause();
  }
  return CFileException::none;
}

// A folder below base whose full path is exactly length characters long.
std::string FolderOfLength(const TempDir& base, std::size_t length) {
  std::string path = base.path();
  while (path.size() < length) {
    const std::size_t room = length - path.size() - 1;  // one for the separator
    // Levels of 150 characters (names stay under 255), then the rest.
    const std::size_t part = room > 200 ? 150 : room;
    path = platform::JoinPath(path, std::string(part, static_cast<char>('a' + path.size() % 26)));
  }
  fs::create_directories(fs::path(path));
  return path;
}

class PlatformFilesTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(PlatformFilesTest, ReadsFilesOfBoundarySizesWhole) {
  const std::size_t sizes[] = {0,      1,          kChunk - 1,        kChunk,    kChunk + 1, kBlock - 1,
                               kBlock, kBlock + 1, 2 * kBlock + 1023, 3 * kBlock};
  std::uint32_t seed = 1;
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string bytes = testing_support::PatternBytes(size, seed++);
    const std::string path = dir_.Join("image" + std::to_string(size) + ".out");
    WriteFile(path, bytes);
    EXPECT_EQ(CFile(path, kFlags).GetLength(), size);
    EXPECT_EQ(ReadInChunks(path), bytes);
  }
}

TEST_F(PlatformFilesTest, ListingReturnsEveryEntryExactlyOnce) {
  // Enough entries that a listing takes several batches from the system.
  std::map<std::string, int> expected = {{".", 1}, {"..", 1}};
  for (int i = 0; i < 600; ++i) {
    const std::string name = (i % 3 == 0 ? "NK" : i % 3 == 1 ? "md5cs" : "Tz") + std::to_string(i) + ".out";
    if (i % 50 == 0) {
      dir_.MakeDir(name);
    } else {
      WriteFile(dir_.Join(name), "x");
    }
    expected[name] = 1;
  }
  EXPECT_EQ(ListCounts(dir_.path()), expected);
}

TEST_F(PlatformFilesTest, FailuresToOpenNameTheirCauseAndTheFile) {
  WriteFile(dir_.Join("plain"), "x");
  dir_.MakeDir("NK.out");
  struct Case {
    std::string path;
    CFileException::Cause cause;
  };
  const Case cases[] = {
      {dir_.Join("missing.out"), CFileException::fileNotFound},
      {dir_.Join("NK.out"), CFileException::accessDenied},  // a directory is no file
      {platform::JoinPath(dir_.Join("plain"), "below"), CFileException::badPath},
#ifdef _WIN32
      {platform::JoinPath(dir_.Join("missing"), "NK.out"), CFileException::badPath},  // ERROR_PATH_NOT_FOUND
#else
      {platform::JoinPath(dir_.Join("missing"), "NK.out"), CFileException::fileNotFound},  // ENOENT
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text;
    EXPECT_EQ(CauseOfOpening(c.path, &text), c.cause);
    EXPECT_EQ(text, CFileException(c.cause, 0, c.path).ErrorText());
    EXPECT_NE(text.find(c.path), std::string::npos);
  }
}

TEST_F(PlatformFilesTest, PathsAroundTheAnsiLimitReadAndList) {
  // Files and folders whose full paths end just below, at and above the
  // limit of the ANSI calls, and far above it.
  for (const std::size_t length :
       {kAnsiPathLimit - 2, kAnsiPathLimit - 1, kAnsiPathLimit, kAnsiPathLimit + 1, std::size_t{600}}) {
    SCOPED_TRACE(length);
    const std::string folder = FolderOfLength(dir_, length - 7);
    const std::string file = platform::JoinPath(folder, "NK.out");  // 7 characters with the separator
    ASSERT_EQ(file.size(), length);
    const std::string bytes = testing_support::PatternBytes(kBlock + 5, static_cast<std::uint32_t>(length));
    WriteFile(file, bytes);
    EXPECT_EQ(ReadInChunks(file), bytes);
    EXPECT_EQ(CauseOfOpening(platform::JoinPath(folder, "NK.OUX")), CFileException::fileNotFound);
    EXPECT_EQ(CauseOfOpening(folder), CFileException::accessDenied);
    EXPECT_EQ(ListCounts(folder), (std::map<std::string, int>{{".", 1}, {"..", 1}, {"NK.out", 1}}));
  }
}

TEST_F(PlatformFilesTest, FileAnotherProcessWritesIsRefusedUntilItCloses) {
  const std::string shortPath = dir_.Join("NK.out");
  const std::string longPath = platform::JoinPath(FolderOfLength(dir_, 400), "EB.out");
  for (const std::string& path : {shortPath, longPath}) {
    SCOPED_TRACE(path.size());
    WriteFile(path, "kernel");
    {
      testing_support::WriterHold writer(path);
      EXPECT_EQ(CauseOfOpening(path), CFileException::sharingViolation);
    }
    EXPECT_EQ(ReadInChunks(path), "kernel");
  }
}

TEST_F(PlatformFilesTest, WorkingDirectoryListsAndJoinsLikeAnyFolder) {
  WriteFile(dir_.Join("SB.out"), "sboot");
  const fs::path saved = fs::current_path();
  fs::current_path(fs::path(dir_.path()));
  const std::string current = platform::CurrentDirectory();
  const std::map<std::string, int> counts = ListCounts(current);
  const std::string content = ReadInChunks(platform::JoinPath(current, "SB.out"));
  fs::current_path(saved);
  EXPECT_TRUE(fs::equivalent(fs::path(current), fs::path(dir_.path()))) << current;
  EXPECT_EQ(counts, (std::map<std::string, int>{{".", 1}, {"..", 1}, {"SB.out", 1}}));
  EXPECT_EQ(content, "sboot");
}

}  // namespace

}  // namespace platform
