#include "verify/dual_digest.h"

#include <gtest/gtest.h>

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

}  // namespace

}  // namespace auditor
