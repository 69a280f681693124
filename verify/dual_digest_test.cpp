#include "verify/dual_digest.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/crypto/sha256.h"
#include "platform/files/file.h"
#include "testing/auditor_test_support.h"
#include "testing/test_support.h"

namespace auditor {

namespace {

using testing_support::Md5Of;
using testing_support::PatternBytes;
using testing_support::TempDir;

// Records what a digest tells its observer.
class RecordingProgress : public DigestProgress {
 public:
  void OnFileStart(const std::string& name, std::uint64_t size) override {
    started = name;
    this->size = size;
  }
  void OnBytes(std::uint64_t bytesDone) override { done.push_back(bytesDone); }
  void OnFileEnd() override { ++ends; }

  std::string started;
  std::uint64_t size = 0;
  std::vector<std::uint64_t> done;
  int ends = 0;
};

TEST(DualDigest, GivesBothDigestsOfFilesOnEitherSideOfTheTwoThreadSize) {
  constexpr std::size_t kBlock = kDualDigestBlockBytes;
  constexpr std::size_t kTwoThreads = kDualDigestTwoThreadsFrom;
  // One thread below kTwoThreads; two from it, through more blocks than the threads share.
  const std::size_t sizes[] = {0, 1, 1023, kBlock, kTwoThreads - 1, kTwoThreads, kTwoThreads + 1, 9 * kBlock + 17};
  TempDir dir;
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string bytes = PatternBytes(size, static_cast<std::uint32_t>(size));
    const std::string path = dir.Write("NK.out", bytes);
    RecordingProgress progress;
    const FileDigests digests = DigestBothOfPath(path, &progress);
    EXPECT_EQ(digests.md5, Md5Of(bytes));
    EXPECT_EQ(digests.sha256, crypto::Sha256Hex(crypto::Sha256::Of(std::string_view(bytes))));
    EXPECT_EQ(progress.started, path);
    EXPECT_EQ(progress.size, size);
    ASSERT_FALSE(progress.done.empty());
    EXPECT_EQ(progress.done.back(), size);
    EXPECT_EQ(progress.ends, 1);
  }
}

TEST(DualDigest, RefusesWhatTheMd5DigestRefuses) {
  TempDir dir;
  dir.MakeDir("NK.out");
  RecordingProgress progress;
  EXPECT_THROW(DigestBothOfPath(dir.Join("NK.out"), &progress), platform::CFileException);
  EXPECT_THROW(DigestBothOfPath(dir.Join("missing.out")), platform::CFileException);
  EXPECT_EQ(progress.ends, 0);  // never started
}

// Throws from the first bytes reported, as an observer that cancels the run does.
class ThrowingProgress : public DigestProgress {
 public:
  void OnFileStart(const std::string& /*name*/, std::uint64_t /*size*/) override {}
  void OnBytes(std::uint64_t /*bytesDone*/) override { throw std::runtime_error("cancelled"); }
  void OnFileEnd() override { ++ends; }

  int ends = 0;
};

// One digester over the files of a run, as the run uses it: its thread and blocks
// go from one file to the next, and a file given up half way (its observer threw,
// or it could not be opened) leaves nothing of it in the digests of the next.
TEST(DualDigest, OneDigesterGivesBothDigestsOfFileAfterFile) {
  constexpr std::size_t kBlock = kDualDigestBlockBytes;
  constexpr std::size_t kTwoThreads = kDualDigestTwoThreadsFrom;
  struct Step {
    std::size_t size;
    bool observerThrows;
  };
  const Step steps[] = {
      {17 * kBlock + 5, false},  // more blocks than the ring holds
      {kTwoThreads, false},      // the same thread, from slot 0 again
      {3, false},                // the caller's thread alone
      {5000, false},             // the same, in a larger block than the file before
      {kBlock + 1, false},       // the same, in more than one block
      {20 * kBlock, true},       // given up after its first block
      {kTwoThreads + 1, false},  // after that, only its own bytes
      {kTwoThreads - 1, true},   // given up on the caller's thread
      {9 * kBlock + 17, false},
  };
  TempDir dir;
  DualDigester digester;
  std::uint32_t seed = 1;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.size);
    const std::string bytes = PatternBytes(step.size, seed++);
    const std::string path = dir.Write("NK.out", bytes);
    if (step.observerThrows) {
      ThrowingProgress progress;
      EXPECT_THROW(digester.Digest(path, &progress), std::runtime_error);
      EXPECT_EQ(progress.ends, 1);
      continue;
    }
    const FileDigests digests = digester.Digest(path);
    EXPECT_EQ(digests.md5, Md5Of(bytes));
    EXPECT_EQ(digests.sha256, crypto::Sha256Hex(crypto::Sha256::Of(std::string_view(bytes))));
  }
  EXPECT_THROW(digester.Digest(dir.Join("missing.out")), platform::CFileException);
  const std::string last = PatternBytes(kTwoThreads + 3, seed);
  const FileDigests digests = digester.Digest(dir.Write("EB.out", last));
  EXPECT_EQ(digests.md5, Md5Of(last));
  EXPECT_EQ(digests.sha256, crypto::Sha256Hex(crypto::Sha256::Of(std::string_view(last))));
}

}  // namespace

}  // namespace auditor
