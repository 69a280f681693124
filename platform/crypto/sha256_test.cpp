/*
 * Checks Sha256 against standard vectors and checks that splitting input across Update calls never
 * changes a digest, that Final starts the object over, that empty updates and moves leave it
 * working, and that separate objects on several threads agree.
 */
#include "platform/crypto/sha256.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace crypto {

namespace {

// A deterministic byte pattern, so each run, and each thread, hashes the same input.
std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  return bytes;
}

// The digest of bytes fed piece bytes at a time.
Sha256Digest InPieces(const std::vector<std::uint8_t>& bytes, std::size_t piece) {
  // The last piece is whatever is left: 100003 bytes in pieces of 1024 make 97 full pieces and one
  // of 675.
  Sha256 digest;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    digest.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
  }
  return digest.Final();
}

TEST(Sha256, GivesTheDigestsOfTheStandardsVectors) {
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrst"
       "u",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // Only the first 16 characters go into the trace, so the million-byte case stays readable.
    SCOPED_TRACE(c.message.substr(0, 16));
    EXPECT_EQ(Sha256Hex(Sha256::Of(c.message)), c.digest);
  }
}

TEST(Sha256, GivesOneDigestHoweverTheBytesAreSplit) {
  const std::vector<std::uint8_t> bytes = Pattern(100003);
  const Sha256Digest whole = Sha256::Of(bytes);
  // Around the 64-byte block and the 56 bytes that leave room for the length, and the file chunk.
  for (const std::size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 1023u, 1024u, 1025u, 4099u}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(InPieces(bytes, piece), whole);
  }
}

TEST(Sha256, StartsOverAfterFinalAndTakesEmptyUpdates) {
  Sha256 digest;
  // These bytes, fed before the first Final, must not reach the next digest; the second Final
  // below, with nothing fed since, must give the empty message's digest.
  digest.Update("stale", 5);
  (void)digest.Final();
  digest.Update(nullptr, 0);
  digest.Update("ab", 2);
  digest.Update(std::span<const std::uint8_t>());
  digest.Update("c", 1);
  EXPECT_EQ(Sha256Hex(digest.Final()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex(digest.Final()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

  // The moved-to object carries on from the started-over state; digest may only be destroyed from
  // here on.
  Sha256 moved = std::move(digest);
  moved.Update("abc", 3);
  EXPECT_EQ(Sha256Hex(moved.Final()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, ObjectsOnSeveralThreadsAtOnceAgree) {
  // What the auditor does: several digests over the same buffers on several threads.
  const std::vector<std::uint8_t> bytes = Pattern(1 << 20);
  const Sha256Digest expected = Sha256::Of(bytes);
  std::vector<Sha256Digest> got(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < got.size(); ++t) {
    // Each thread builds its own Sha256 objects and writes only got[t], while bytes is shared
    // read-only.
    threads.emplace_back([&bytes, &got, t] {
      for (int round = 0; round < 4; ++round) got[t] = InPieces(bytes, 1024);
    });
  }
  // Joined before got is read, so every write has finished.
  for (std::thread& thread : threads) thread.join();
  for (const Sha256Digest& digest : got) EXPECT_EQ(digest, expected);
}

}  // namespace

}  // namespace crypto
