// The checks of a key that both platforms apply alike to what their decoders
// found: the key's algorithm, and the sizes and exponents both can use.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/crypto/key_status.h"

namespace crypto {

// The verdict of a check.
struct KeyCheck {
  KeyStatus status = KeyStatus::kDamaged;  // kLoaded when the key passes
  std::string reason;                      // why not, when not
  int bits = 0;                            // the modulus's length in bits (CheckRsaNumbers)
};

// The object identifier of RSA keys (rsaEncryption), dotted.
inline constexpr char kRsaEncryptionOid[] = "1.2.840.113549.1.1.1";

// Checks the algorithm (dotted object identifier) of a key info and the key inside
// it: RSA, and one DER SEQUENCE.
KeyCheck CheckAlgorithm(const std::string& oid, std::span<const std::uint8_t> rsa_key);

// Checks an RSA key's modulus and exponent, given as big-endian magnitudes (leading
// zero bytes allowed); negative says the key's encoding made either of them negative.
KeyCheck CheckRsaNumbers(std::span<const std::uint8_t> modulus, std::span<const std::uint8_t> exponent, bool negative);

// Why a key of the algorithm oid is no RSA key ("an EC key, not an RSA key").
std::string NotRsaReason(const std::string& oid);

// The refusal of a key of type Key that failed check.
template <typename Key>
KeyLoad<Key> Refusal(const KeyCheck& check) {
  return Refusal<Key>(check.status, check.reason);
}

}  // namespace crypto
