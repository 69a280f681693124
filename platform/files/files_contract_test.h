// The contract of the file source that every implementation keeps, as typed
// tests: the host's files (POSIX natively, Win32 under Wine) and files held in
// memory. Traits::Folder holds an empty folder `path`, the source `files`
// reading it, Write(name, bytes) and MakeDir(name) below it (each returning the
// full path); Traits::kMissingFolderCause is the cause of opening a file in a
// folder that does not exist.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/files/directory_listing.h"
#include "platform/files/file_exception.h"
#include "platform/files/file_source.h"
#include "testing/test_support.h"

namespace platform {

template <class Traits>
class FileSourceContractTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kChunk = 1024;                   // what the digest reads at a time
  static constexpr std::size_t kBlock = std::size_t{256} * 1024;  // the host layers' read-ahead block

  // The whole content of path, read the way the digest reads it.
  std::string ReadInChunks(const std::string& path) {
    const auto file = folder.files.OpenForReading(path);
    std::string got;
    char buffer[kChunk];
    while (const std::uint32_t n = file->Read(buffer, kChunk)) {
      EXPECT_LE(n, kChunk);
      got.append(buffer, n);
    }
    EXPECT_EQ(file->Read(buffer, kChunk), 0u) << "the end of the file stays the end";
    return got;
  }

  // Each name the listing of dir returns, with how often it came.
  std::map<std::string, int> ListCounts(const std::string& dir) {
    const auto listing = folder.files.ListFolder(dir);
    EXPECT_TRUE(listing->IsOpen()) << dir;
    std::map<std::string, int> counts;
    std::string name;
    while (listing->Next(name)) ++counts[name];
    EXPECT_FALSE(listing->Next(name)) << "the end of the listing stays the end";
    return counts;
  }

  // The cause of the exception that opening path throws; none when it opens.
  CFileException::Cause CauseOfOpening(const std::string& path, std::string* text = nullptr) {
    try {
      (void)folder.files.OpenForReading(path);
    } catch (const CFileException& e) {
      EXPECT_EQ(e.fileName(), path);
      if (text) *text = e.ErrorText();
      return e.cause();
    }
    return CFileException::none;
  }

  typename Traits::Folder folder;
};

TYPED_TEST_SUITE_P(FileSourceContractTest);

TYPED_TEST_P(FileSourceContractTest, ReadsFilesOfBoundarySizesWhole) {
  constexpr std::size_t kChunk = TestFixture::kChunk;
  constexpr std::size_t kBlock = TestFixture::kBlock;
  const std::size_t sizes[] = {0,      1,          kChunk - 1,        kChunk,    kChunk + 1, kBlock - 1,
                               kBlock, kBlock + 1, 2 * kBlock + 1023, 3 * kBlock};
  std::uint32_t seed = 1;
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string bytes = testing_support::PatternBytes(size, seed++);
    const std::string path = this->folder.Write("image" + std::to_string(size) + ".out", bytes);
    EXPECT_EQ(this->folder.files.OpenForReading(path)->GetLength(), size);
    EXPECT_EQ(this->folder.files.OpenForReading(path)->GetFilePath(), path);
    EXPECT_EQ(this->ReadInChunks(path), bytes);
  }
}

TYPED_TEST_P(FileSourceContractTest, ListingReturnsEveryEntryExactlyOnce) {
  // Enough entries that a listing takes several batches from the system.
  std::map<std::string, int> expected = {{".", 1}, {"..", 1}};
  for (int i = 0; i < 600; ++i) {
    const std::string name = (i % 3 == 0 ? "NK" : i % 3 == 1 ? "md5cs" : "Tz") + std::to_string(i) + ".out";
    if (i % 50 == 0) {
      this->folder.MakeDir(name);
    } else {
      this->folder.Write(name, "x");
    }
    expected[name] = 1;
  }
  EXPECT_EQ(this->ListCounts(this->folder.path), expected);
  const auto missing = this->folder.files.ListFolder(JoinPath(this->folder.path, "missing"));
  EXPECT_FALSE(missing->IsOpen());
  EXPECT_FALSE(missing->ErrorText().empty());
  std::string name;
  EXPECT_FALSE(missing->Next(name));
}

TYPED_TEST_P(FileSourceContractTest, FailuresToOpenNameTheirCauseAndTheFile) {
  const std::string plain = this->folder.Write("plain", "x");
  const std::string dir = this->folder.MakeDir("NK.out");
  struct Case {
    std::string path;
    CFileException::Cause cause;
  };
  const Case cases[] = {
      {JoinPath(this->folder.path, "missing.out"), CFileException::fileNotFound},
      {dir, CFileException::accessDenied},  // a directory is no file
      {JoinPath(plain, "below"), CFileException::badPath},
      {JoinPath(JoinPath(this->folder.path, "missing"), "NK.out"), TypeParam::kMissingFolderCause},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text;
    EXPECT_EQ(this->CauseOfOpening(c.path, &text), c.cause);
    EXPECT_EQ(text, CFileException(c.cause, 0, c.path).ErrorText());
    EXPECT_NE(text.find(c.path), std::string::npos);
  }
}

TYPED_TEST_P(FileSourceContractTest, InspectTellsWhatStandsUnderAPath) {
  const std::string file = this->folder.Write("md5cs.txt", "x");
  const std::string dir = this->folder.MakeDir("md5cs2.txt");
  EXPECT_EQ(this->folder.files.Inspect(file).kind, PathKind::file);
  EXPECT_EQ(this->folder.files.Inspect(dir).kind, PathKind::folder);
  EXPECT_EQ(this->folder.files.Inspect(JoinPath(this->folder.path, "none")).kind, PathKind::missing);
  EXPECT_NE(this->folder.files.Inspect(file).identity, this->folder.files.Inspect(dir).identity);
}

REGISTER_TYPED_TEST_SUITE_P(FileSourceContractTest, ReadsFilesOfBoundarySizesWhole, ListingReturnsEveryEntryExactlyOnce,
                            FailuresToOpenNameTheirCauseAndTheFile, InspectTellsWhatStandsUnderAPath);

}  // namespace platform
