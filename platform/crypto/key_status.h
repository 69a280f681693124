// Why a key was refused, and the result of loading one: the same on every
// platform, so a key refused on one host is refused alike on the other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crypto {

// RSA keys are taken from 2048 up to 16384 bits.
inline constexpr int kMinimumRsaBits = 2048;
inline constexpr int kMaximumRsaBits = 16384;

// The outcome of loading a key from PEM text.
enum class KeyStatus {
  kLoaded,       // the key is usable
  kNotPem,       // the text holds no PEM block
  kNotRsa,       // a PEM block, but not an RSA key of the kind asked for (public or private)
  kTooShort,     // an RSA key of fewer than kMinimumRsaBits bits
  kDamaged,      // the block or the key inside it cannot be decoded, or its numbers are impossible
  kUnsupported,  // a well-formed RSA key of a form neither platform takes alike (encrypted, too long, ...)
};

// A short fixed name of status: "loaded", "not PEM", "not RSA", "too short", "damaged", "unsupported".
std::string_view KeyStatusName(KeyStatus status);

// The result of loading a key of type Key: the key, or why it was refused.
template <typename Key>
struct KeyLoad {
  KeyStatus status = KeyStatus::kDamaged;
  std::string reason;      // one line saying why it was refused (never key material); empty when loaded
  std::optional<Key> key;  // present exactly when status is kLoaded
};

// A refusal of a key of type Key.
template <typename Key>
KeyLoad<Key> Refusal(KeyStatus status, std::string_view reason) {
  KeyLoad<Key> result;
  result.status = status;
  result.reason = std::string(reason);
  return result;
}

// The reason given for a key whose DER the platform's decoder does not take.
inline constexpr std::string_view kUndecodableKey = "the key's structure cannot be decoded";

}  // namespace crypto
