/*
 * Turns what a platform's decoder found in a key into a KeyCheck verdict that both platforms
 * share. CheckAlgorithm accepts only the rsaEncryption identifier wrapping one DER SEQUENCE, and
 * names other algorithms through NotRsaReason and its table. CheckRsaNumbers strips leading zero
 * bytes from the big-endian modulus and exponent, measures the modulus, and applies its rules in a
 * fixed order, so the first rule that fails sets both the status and the reason.
 */
#include "platform/crypto/key_checks.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/crypto/key_block.h"

namespace crypto {

namespace {

// A magnitude without its leading zero bytes.
std::span<const std::uint8_t> Significant(std::span<const std::uint8_t> number) {
  while (!number.empty() && number.front() == 0) number = number.subspan(1);
  return number;
}

// Expects a magnitude whose first byte is non-zero, as Significant leaves it: counts eight bits
// for each byte after the first, plus the position of the first byte's highest set bit. For
// example, {0x40, 0x00} gives 8 + 7 = 15, and an empty span gives 0.
int BitLength(std::span<const std::uint8_t> number) {
  if (number.empty()) return 0;
  int top = 0;
  for (std::uint8_t b = number.front(); b != 0; b >>= 1) ++top;
  return static_cast<int>((number.size() - 1) * 8) + top;
}

KeyCheck Verdict(KeyStatus status, std::string reason, int bits = 0) {
  return KeyCheck{status, std::move(reason), bits};
}

struct Algorithm {
  std::string_view oid;
  std::string_view article_and_name;
};

// Names for the non-RSA algorithms that NotRsaReason recognises, each with its article. Two
// identifiers share the DH name. Any identifier not listed here is reported by its dotted text
// instead.
constexpr std::array kAlgorithms = {
    Algorithm{"1.2.840.10045.2.1", "an EC"},    Algorithm{"1.3.101.112", "an Ed25519"},
    Algorithm{"1.3.101.113", "an Ed448"},       Algorithm{"1.3.101.110", "an X25519"},
    Algorithm{"1.3.101.111", "an X448"},        Algorithm{"1.2.840.10040.4.1", "a DSA"},
    Algorithm{"1.2.840.113549.1.3.1", "a DH"},  Algorithm{"1.2.840.10046.2.1", "a DH"},
    Algorithm{"1.2.156.10197.1.301", "an SM2"}, Algorithm{"1.2.840.113549.1.1.10", "an RSA-PSS"},
};

}  // namespace

KeyCheck CheckAlgorithm(const std::string& oid, std::span<const std::uint8_t> rsa_key) {
  if (oid != kRsaEncryptionOid) return Verdict(KeyStatus::kNotRsa, NotRsaReason(oid));
  if (!IsOneDerSequence(rsa_key)) return Verdict(KeyStatus::kDamaged, std::string(kUndecodableKey));
  return Verdict(KeyStatus::kLoaded, "");
}

KeyCheck CheckRsaNumbers(std::span<const std::uint8_t> modulus, std::span<const std::uint8_t> exponent, bool negative) {
  if (negative) return Verdict(KeyStatus::kDamaged, "the key's modulus or exponent is negative", 0);
  const std::span<const std::uint8_t> n = Significant(modulus);
  const std::span<const std::uint8_t> e = Significant(exponent);
  const int bits = BitLength(n);
  const std::string size = "an RSA key of " + std::to_string(bits) + " bits";
  // An empty or all-zero modulus measures 0 bits and is refused here, so n is never empty when
  // n.back() is read below.
  if (bits < kMinimumRsaBits) {
    return Verdict(KeyStatus::kTooShort, size + ", fewer than " + std::to_string(kMinimumRsaBits), bits);
  }
  if (bits > kMaximumRsaBits) {
    return Verdict(KeyStatus::kUnsupported, size + ", more than " + std::to_string(kMaximumRsaBits), bits);
  }
  if ((n.back() & 1) == 0) return Verdict(KeyStatus::kDamaged, "the key's modulus is even", bits);
  // Windows' key blobs hold the primes in half the modulus's bytes each.
  if (n.size() % 2 != 0) {
    return Verdict(KeyStatus::kUnsupported,
                   size + ", an odd number of bytes (" + std::to_string(n.size()) +
                       "): only moduli of an even number of bytes are taken (2048, 3072, 4096 bits and the like)",
                   bits);
  }
  // At most four bytes means the loop below keeps every bit in value. An empty exponent leaves
  // value at 0, which is refused as damaged.
  if (e.size() > 4) return Verdict(KeyStatus::kUnsupported, "the key's public exponent is wider than 32 bits", bits);
  std::uint32_t value = 0;
  for (const std::uint8_t b : e) value = (value << 8) | b;
  if (value < 3 || (value & 1) == 0) {
    return Verdict(KeyStatus::kDamaged,
                   "the key's public exponent " + std::to_string(value) + " is not an odd number above 1", bits);
  }
  return Verdict(KeyStatus::kLoaded, "", bits);
}

std::string NotRsaReason(const std::string& oid) {
  for (const Algorithm& algorithm : kAlgorithms) {
    if (algorithm.oid == oid) return std::string(algorithm.article_and_name) + " key, not an RSA key";
  }
  return "a key of the algorithm " + oid + ", not an RSA key";
}

}  // namespace crypto
