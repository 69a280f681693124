/*
 * Tests DigestOf and CheckSignatureFile on real files in a temporary folder. The digest test
 * compares DigestOf with Sha256::Of over the same bytes for several sizes. The length test opens a
 * file, then shortens or lengthens it before the digest is taken, and expects the exact reason.
 * The signature-file test passes paths that are missing, dangling, a pipe, a folder, /dev/zero and
 * an over-long file with no keys at all, so every verdict must come from the file checks alone.
 */
#include "tools/fwimage/signature_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "testing/test_support.h"

namespace fwtool {
namespace {

using testing_support::TempDir;

// Views the string's bytes as the span Sha256::Of takes; the span is only valid while text lives.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(DigestOf, IsTheSha256OfTheWholeFileAcrossBlocks) {
  TempDir temp;
  // 0 is the empty file, 1 a single byte, and (1 << 20) + 17 = 1048593 an odd length past 1 MiB,
  // so the last read is a partial one.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{(1 << 20) + 17}}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    // 31 is odd, so i * 31 + 7 taken mod 256 gives every byte value once in each run of 256 bytes.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + 7);
    InputFile in;
    std::string error;
    ASSERT_TRUE(in.Open(temp.Write("f" + std::to_string(size), bytes), error)) << error;
    const std::optional<crypto::Sha256Digest> digest = DigestOf(in, error);
    ASSERT_TRUE(digest) << error;
    EXPECT_EQ(*digest, crypto::Sha256::Of(BytesOf(bytes)));
  }
}

// What was read must be the file: one that changes length while read has no digest.
TEST(DigestOf, RefusesAFileThatGotShorterOrLongerSinceItWasOpened) {
  TempDir temp;
  const std::string path = temp.Write("f", std::string(5000, 'x'));
  const std::pair<const char*, std::string> cases[] = {{"shorter", "it got shorter while being read"},
                                                       {"longer", "it got longer while being read"}};
  for (const auto& [change, reason] : cases) {
    SCOPED_TRACE(change);
    // Rewrites the file at 5000 bytes for each case, because the previous case shortened or
    // lengthened it.
    temp.Write("f", std::string(5000, 'x'));
    InputFile in;
    std::string error;
    ASSERT_TRUE(in.Open(path, error)) << error;
    if (std::string(change) == "shorter") {
      // The file shrinks to 100 bytes after Open recorded 5000, so DigestOf must notice the
      // difference and refuse.
      ASSERT_EQ(::truncate(path.c_str(), 100), 0);
    } else {
      std::ofstream(path, std::ios::app) << "more";
    }
    EXPECT_FALSE(DigestOf(in, error));
    EXPECT_EQ(error, reason);
  }
}

// Every way a signature file cannot be used is decided before any key is asked,
// and a pipe with no writer is not waited for.
TEST(CheckSignatureFile, ASignatureFileThatCannotBeUsedIsMissingOrInvalidWithTheReason) {
  TempDir temp;
  // A pipe with no writer would block a plain read; this case shows it is refused without waiting.
  ASSERT_EQ(::mkfifo(temp.Join("fifo.sig").c_str(), 0600), 0);
  temp.MakeDir("folder.sig");
  // One byte past kMaximumSignatureBytes; the expected reason gives the two sizes as 2049 and
  // 2048.
  temp.Write("long.sig", std::string(crypto::kMaximumSignatureBytes + 1, 's'));
  // The link points at a name that does not exist, and the expected verdict counts it as missing
  // rather than invalid.
  ASSERT_EQ(::symlink(temp.Join("nowhere").c_str(), temp.Join("dangling.sig").c_str()), 0);
  struct Case {
    std::string path;
    crypto::SignatureStatus status;
    std::string reason;
  };
  const Case cases[] = {
      {temp.Join("missing.sig"), crypto::SignatureStatus::kMissing, "no signature file " + temp.Join("missing.sig")},
      {temp.Join("dangling.sig"), crypto::SignatureStatus::kMissing, "no signature file " + temp.Join("dangling.sig")},
      {temp.Join("fifo.sig"), crypto::SignatureStatus::kInvalid,
       "cannot use the signature file " + temp.Join("fifo.sig") + ": it is not a regular file"},
      {temp.Join("folder.sig"), crypto::SignatureStatus::kInvalid,
       "cannot use the signature file " + temp.Join("folder.sig") + ": it is a folder"},
      {"/dev/zero", crypto::SignatureStatus::kInvalid,
       "cannot use the signature file /dev/zero: it is not a regular file"},
      {temp.Join("long.sig"), crypto::SignatureStatus::kInvalid,
       "the signature file " + temp.Join("long.sig") +
           " is 2049 bytes long, longer than any signature (2048 bytes at most)"},
  };
  const crypto::TrustedKeys noKeys;
  // No key could accept anything, so the status, the reason and the empty key come from the file
  // checks alone.
  const crypto::Sha256Digest digest{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const crypto::SignatureVerdict verdict = CheckSignatureFile(c.path, digest, noKeys);
    EXPECT_EQ(verdict.status, c.status);
    EXPECT_EQ(verdict.reason, c.reason);
    // No key is named in a verdict made before any key was asked.
    EXPECT_EQ(verdict.key, "");
  }
}

}  // namespace
}  // namespace fwtool
