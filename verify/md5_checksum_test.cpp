/*
 * Checks CMD5Checksum against known digests, whether input is fed to Update in pieces of any size,
 * read from a path, read from an open file, or compared with the md5sum tool. File tests write
 * into a per-test TempDir and call DigestOfPath. A recording DigestProgress checks the start, byte
 * and end reports. Open and read failures must leave as CFileException with the expected cause.
 */
#include "verify/md5_checksum.h"

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace auditor {

namespace {

using testing_support::TempDir;

// Feeds bytes to Update in pieces of piece bytes, the last one shorter: 80 bytes in pieces of 64
// go in as 64, then 16. piece must not be 0, or at never advances. Empty bytes skip the loop and
// give FinalHex of a fresh object.
std::string Md5OfBytes(const std::string& bytes, std::size_t piece) {
  CMD5Checksum md5;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::size_t n = std::min(piece, bytes.size() - at);
    md5.Update(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), static_cast<std::uint32_t>(n));
  }
  return md5.FinalHex();
}

// True only for exactly 32 characters, each a digit or a lower-case a to f.
bool IsDigestText(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

struct Vector {
  std::string message;
  const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Vector kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5Update, Rfc1321SuiteWhateverTheUpdatePieces) {
  for (const Vector& v : kRfc1321Suite) {
    SCOPED_TRACE(v.message);
    // A piece of 1 sends every byte through the buffer alone. A piece of 3 straddles the 64-byte
    // block edges. 64 feeds whole blocks, and 1000 passes each message in a single call.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{1000}}) {
      EXPECT_EQ(Md5OfBytes(v.message, piece), v.digest) << "pieces of " << piece;
    }
  }
}

TEST(Md5Update, ZeroLengthUpdatesChangeNothing) {
  CMD5Checksum md5;
  // A null pointer with count 0 is accepted, and the four calls together must give the digest of
  // abc from the suite.
  md5.Update(nullptr, 0);
  md5.Update(reinterpret_cast<const std::uint8_t*>("ab"), 2);
  md5.Update(nullptr, 0);
  md5.Update(reinterpret_cast<const std::uint8_t*>("c"), 1);
  EXPECT_EQ(md5.FinalHex(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5Update, MillionAs) {
  // 4096-byte pieces over a million bytes: 244 full pieces and a last one of 576.
  EXPECT_EQ(Md5OfBytes(std::string(1000000, 'a'), 4096), "7707d6ae4e027c70eea2a935c2296f21");
}

class Md5FileTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(Md5FileTest, BoundarySizesOfPaddingAndReadLoop) {
  struct Case {
    std::size_t size;
    const char* digest;  // MD5 of PatternBytes(size)
  };
  // 55 is the most bytes whose padding byte and 8-byte length still fit in one block, and 56
  // spills into a second. 119 and 120 do the same one block later. 1023 to 1025 sit around
  // kChunkBytes, and the last size runs many chunks plus a remainder.
  const Case cases[] = {
      {0, "d41d8cd98f00b204e9800998ecf8427e"},
      {55, "f89915f12b0e0154ac96dfdf31eabea5"},
      {56, "649068820c1cb0529cbdd8de20c93064"},
      {63, "2c30efe47f50f5a512338bc9cbace3c5"},
      {64, "d86bbb6b5f2e1c533a7f048c5d945c15"},
      {119, "5f7d36aab8aad7b60aa09f04cb83caa6"},
      {120, "b14d468694bfda7e31894f0658b95bdb"},
      {1023, "ae637c4d1f3effaa66cbd86d025992bf"},
      {1024, "57cc19c9d866d25233b5942820b27272"},
      {1025, "812fae18d950fa297b516862e1e9afce"},
      {3 * 1024 * 1024 + 17, "10674a2f57d727b493dbfd05d1c848ed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string path = dir_.Write("NK.out", testing_support::PatternBytes(c.size));
    const std::string digest = CMD5Checksum::DigestOfPath(path);
    EXPECT_EQ(digest, c.digest);
    EXPECT_TRUE(IsDigestText(digest));
  }
}

TEST_F(Md5FileTest, OpenFileIsDigestedFromItsCurrentPosition) {
  const std::string path = dir_.Write("NK.out", "0123456789abc");
  platform::CFile file(path, CMD5Checksum::kOpenFlags);
  char skipped[10];
  // Ten bytes read leave abc at the file's position, and only those three bytes may be digested.
  ASSERT_EQ(file.Read(skipped, sizeof skipped), 10u);
  EXPECT_EQ(CMD5Checksum::DigestOfOpenFile(file), "900150983cd24fb0d6963f7d28e17f72");  // "abc"
}

#ifndef _WIN32
// Digest of path as coreutils' md5sum computes it (started directly, no shell
// between); empty when md5sum is missing or fails.
std::string Md5sumOf(const std::string& path) {
  int out[2];
  if (::pipe(out) != 0) return {};
  // The child's stdout becomes the pipe's write end. The child closes both original pipe ends and
  // sends stderr to /dev/null.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_addclose(&actions, out[0]);
  ::posix_spawn_file_actions_addclose(&actions, out[1]);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "md5sum";
  std::string file = path;
  char* argv[] = {program.data(), file.data(), nullptr};
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // The parent closed its write end above, so read returns 0 once the child exits instead of
  // waiting forever.
  std::string line;
  if (spawned == 0) {
    char buffer[128];
    ssize_t n = 0;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) line.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    const bool exited = ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!exited) line.clear();
  }
  ::close(out[0]);
  // md5sum prints the digest before the file name, so the first 32 characters are the digest.
  return line.size() >= 32 ? line.substr(0, 32) : std::string();
}

TEST_F(Md5FileTest, AgreesWithMd5sumOnFilesOfRandomSizes) {
  // Running md5sum on the empty /dev/null gives no text only when the tool cannot run or fails.
  if (Md5sumOf("/dev/null").empty()) GTEST_SKIP() << "md5sum is not installed";
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> size(0, 300000);
  for (int i = 0; i < 25; ++i) {
    // The first five sizes, 63, 127, 191, 255 and 319, are each one byte short of a block edge.
    // The rest are drawn from 0 to 300000 with a fixed seed, so every run uses the same sizes.
    const std::size_t n = i < 5 ? static_cast<std::size_t>(i) * 64 + 63 : size(random);
    SCOPED_TRACE(n);
    const std::string path = dir_.Write("file.bin", testing_support::PatternBytes(n, static_cast<std::uint32_t>(i)));
    EXPECT_EQ(CMD5Checksum::DigestOfPath(path), Md5sumOf(path));
  }
}
#endif

// Records each call as it arrives: OnFileStart as text with the name and size, then each OnBytes
// count, then OnFileEnd.
class RecordingProgress : public DigestProgress {
 public:
  void OnFileStart(const std::string& name, std::uint64_t size) override {
    events.push_back("start " + name + " " + std::to_string(size));
  }
  void OnBytes(std::uint64_t bytesDone) override { bytes.push_back(bytesDone); }
  void OnFileEnd() override { events.push_back("end"); }
  std::vector<std::string> events;
  std::vector<std::uint64_t> bytes;
};

TEST_F(Md5FileTest, ProgressRunsFromStartToTheWholeSizeToEnd) {
  const std::size_t size = 200 * 1024 + 5;
  const std::string path = dir_.Write("NK.out", testing_support::PatternBytes(size));
  RecordingProgress progress;
  CMD5Checksum::DigestOfPath(path, &progress);
  EXPECT_EQ(progress.events, (std::vector<std::string>{"start " + path + " " + std::to_string(size), "end"}));
  ASSERT_FALSE(progress.bytes.empty());
  // Byte counts may repeat but never fall, and the last one must reach the whole file size.
  EXPECT_TRUE(std::is_sorted(progress.bytes.begin(), progress.bytes.end()));
  EXPECT_EQ(progress.bytes.back(), size);
}

TEST_F(Md5FileTest, FilesThatCannotBeOpenedLeaveAsFileException) {
  dir_.MakeDir("NK.out");
  const std::string held = dir_.Write("EB.out", "eboot");
  // The writer keeps the file open, so the deny-write open must meet a sharing violation.
  testing_support::WriterHold writer(held);
  struct Case {
    std::string path;
    platform::CFileException::Cause cause;
  };
  const Case cases[] = {
      {dir_.Join("missing.out"), platform::CFileException::fileNotFound},
      {dir_.Join("NK.out"), platform::CFileException::accessDenied},
      {held, platform::CFileException::sharingViolation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RecordingProgress progress;
    try {
      CMD5Checksum::DigestOfPath(c.path, &progress);
      ADD_FAILURE() << "a digest was returned";
    } catch (const platform::CFileException& e) {
      EXPECT_EQ(e.cause(), c.cause);
      EXPECT_EQ(e.fileName(), c.path);
    }
    // Open failures happen before OnFileStart, so no event at all may be recorded.
    EXPECT_TRUE(progress.events.empty()) << "no digest was started";
  }
}

#ifndef _WIN32
TEST(Md5ReadError, FailedReadLeavesAsFileExceptionAndEndsTheProgress) {
  RecordingProgress progress;
  try {
    // /proc/self/mem opens, but a read from its start fails, so readError comes after the digest
    // has started.
    CMD5Checksum::DigestOfPath("/proc/self/mem", &progress);
    FAIL() << "a digest was returned";
  } catch (const platform::CFileException& e) {
    EXPECT_EQ(e.cause(), platform::CFileException::readError);
  }
  // Start and end: the end is reported even though the read threw.
  ASSERT_EQ(progress.events.size(), 2u);
  EXPECT_EQ(progress.events.back(), "end");
}
#endif

}  // namespace

}  // namespace auditor
