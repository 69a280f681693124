// The contract of CFile and DirectoryListing that both platform layers keep:
// built natively against the POSIX layer and cross-built, under Wine, against
// the Win32 one. The file source's shared contract (sizes around the read-ahead
// block, many directory entries, the causes of failures) through HostFiles();
// here the host's own boundary cases: path lengths around the 260-character
// limit of the ANSI calls, a file another process writes, the working folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/files/directory_listing.h"
#include "platform/files/file.h"
#include "platform/files/files_contract_test.h"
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

// The host's files over a temp folder.
struct HostFolder {
  TempDir temp;
  std::string path = temp.path();
  FileSource& files = HostFiles();
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string full = temp.Join(name);
    WriteFile(full, bytes);
    return full;
  }
  std::string MakeDir(const std::string& name) { return temp.MakeDir(name); }
};

struct HostTraits {
  using Folder = HostFolder;
#ifdef _WIN32
  static constexpr CFileException::Cause kMissingFolderCause = CFileException::badPath;  // ERROR_PATH_NOT_FOUND
#else
  static constexpr CFileException::Cause kMissingFolderCause = CFileException::fileNotFound;  // ENOENT
#endif
};
INSTANTIATE_TYPED_TEST_SUITE_P(Host, FileSourceContractTest, HostTraits);

class PlatformFilesTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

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
