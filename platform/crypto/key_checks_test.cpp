/*
 * Drives the shared key rules through tables of inputs and expected verdicts. Modulus builds
 * magnitudes of an exact bit length, and each case runs through CheckRsaNumbers under
 * SCOPED_TRACE, so a failure names its case. Refusal reasons are matched by substring, so each
 * case lists only the part of the reason it cares about.
 */
#include "platform/crypto/key_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace crypto {

namespace {

// A modulus of bits bits (top bit set), odd unless even is asked, after lead zero bytes.
std::vector<std::uint8_t> Modulus(int bits, bool even = false, std::size_t lead = 0) {
  // Fills every byte with 0x5A, then sets the top byte to the single bit that fixes the length and
  // the last byte to choose odd or even. For example, bits 2047 gives 256 bytes with top 7, so the
  // first byte is 0x40 and BitLength returns 255*8 + 7 = 2047.
  std::vector<std::uint8_t> n(lead + static_cast<std::size_t>(bits + 7) / 8, 0x5A);
  std::fill_n(n.begin(), lead, 0);
  const int top = bits % 8 == 0 ? 8 : bits % 8;
  n[lead] = static_cast<std::uint8_t>(1u << (top - 1));
  n.back() = even ? 0x10 : 0x11;
  return n;
}

// The bytes 0x01 0x00 0x01 form the exponent 65537, which is odd and above 1.
const std::vector<std::uint8_t> kF4 = {0x01, 0x00, 0x01};

// 3071 bits rounds up to 384 bytes, an even count, so that key loads, while 2056 bits needs 257
// bytes and is refused as unsupported. The negative case expects 0 bits because CheckRsaNumbers
// returns before it measures anything.
TEST(CheckRsaNumbers, TakesTheSizesAndExponentsBothPlatformsTake) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> modulus;
    std::vector<std::uint8_t> exponent;
    bool negative;
    KeyStatus status;
    int bits;
    const char* reason;
  } cases[] = {
      {"2048 bits", Modulus(2048), kF4, false, KeyStatus::kLoaded, 2048, ""},
      {"3072 bits after zero bytes", Modulus(3072, false, 2), kF4, false, KeyStatus::kLoaded, 3072, ""},
      {"16384 bits", Modulus(16384), kF4, false, KeyStatus::kLoaded, 16384, ""},
      {"3071 bits: 384 bytes", Modulus(3071), kF4, false, KeyStatus::kLoaded, 3071, ""},
      {"exponent 3", Modulus(2048), {0x03}, false, KeyStatus::kLoaded, 2048, ""},
      {"exponent of 32 bits", Modulus(2048), {0xFF, 0xFF, 0xFF, 0xFF}, false, KeyStatus::kLoaded, 2048, ""},
      {"exponent after zero bytes", Modulus(2048), {0x00, 0x00, 0x01, 0x00, 0x01}, false, KeyStatus::kLoaded, 2048, ""},

      {"1024 bits", Modulus(1024), kF4, false, KeyStatus::kTooShort, 1024, "an RSA key of 1024 bits, fewer than 2048"},
      {"2047 bits", Modulus(2047), kF4, false, KeyStatus::kTooShort, 2047, "2047 bits"},
      {"no modulus", {}, kF4, false, KeyStatus::kTooShort, 0, "0 bits"},
      {"16400 bits", Modulus(16400), kF4, false, KeyStatus::kUnsupported, 16400, "more than 16384"},
      {"2056 bits: 257 bytes", Modulus(2056), kF4, false, KeyStatus::kUnsupported, 2056,
       "an odd number of bytes (257)"},
      {"exponent of 40 bits",
       Modulus(2048),
       {0x01, 0x00, 0x00, 0x00, 0x01},
       false,
       KeyStatus::kUnsupported,
       2048,
       "wider than 32 bits"},

      {"negative", Modulus(2048), kF4, true, KeyStatus::kDamaged, 0, "negative"},
      {"even modulus", Modulus(2048, true), kF4, false, KeyStatus::kDamaged, 2048, "modulus is even"},
      {"exponent 1", Modulus(2048), {0x01}, false, KeyStatus::kDamaged, 2048, "exponent 1 is not"},
      {"exponent 0", Modulus(2048), {}, false, KeyStatus::kDamaged, 2048, "exponent 0 is not"},
      {"even exponent", Modulus(2048), {0x01, 0x00, 0x00}, false, KeyStatus::kDamaged, 2048, "exponent 65536 is not"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyCheck check = CheckRsaNumbers(c.modulus, c.exponent, c.negative);
    EXPECT_EQ(check.status, c.status) << check.reason;
    EXPECT_EQ(check.bits, c.bits);
    if (c.status == KeyStatus::kLoaded) {
      EXPECT_EQ(check.reason, "");
    } else {
      // Each refusal must carry a reason containing the expected text, and the reason is printed
      // on failure. For example, the {0x01, 0x00, 0x00} exponent must mention 65536.
      EXPECT_NE(check.reason.find(c.reason), std::string::npos) << check.reason;
    }
  }
}

TEST(CheckAlgorithm, TakesRsaKeysOfOneStructure) {
  const std::vector<std::uint8_t> one = {0x30, 0x00};
  EXPECT_EQ(CheckAlgorithm(kRsaEncryptionOid, one).status, KeyStatus::kLoaded);
  // A trailing byte after the empty SEQUENCE makes the key more than one structure, so it must be
  // refused as damaged.
  EXPECT_EQ(CheckAlgorithm(kRsaEncryptionOid, std::vector<std::uint8_t>{0x30, 0x00, 0x00}).status, KeyStatus::kDamaged);
  const KeyCheck ec = CheckAlgorithm("1.2.840.10045.2.1", one);
  EXPECT_EQ(ec.status, KeyStatus::kNotRsa);
  EXPECT_EQ(ec.reason, "an EC key, not an RSA key");
}

TEST(NotRsaReason, NamesTheAlgorithmsKnownAndTheIdentifierOfOthers) {
  EXPECT_EQ(NotRsaReason("1.2.840.10045.2.1"), "an EC key, not an RSA key");
  EXPECT_EQ(NotRsaReason("1.3.101.112"), "an Ed25519 key, not an RSA key");
  EXPECT_EQ(NotRsaReason("1.2.840.113549.1.1.10"), "an RSA-PSS key, not an RSA key");
  // An identifier outside the table falls back to its dotted text.
  EXPECT_EQ(NotRsaReason("1.2.3.4"), "a key of the algorithm 1.2.3.4, not an RSA key");
}

}  // namespace

}  // namespace crypto
