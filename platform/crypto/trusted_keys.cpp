/*
 * Keeps a list of public keys, no two with one fingerprint, and turns a check against all of them
 * into a SignatureVerdict. Verify tries keys in insertion order and takes the first that accepts;
 * when none does, its reason tells a signature of some key's length apart from one whose length
 * fits no key. MissingSignature and UnusableSignature build verdicts for callers with no signature
 * to check.
 */
#include "platform/crypto/trusted_keys.h"

#include <algorithm>
#include <utility>

namespace crypto {

std::string_view SignatureStatusName(SignatureStatus status) {
  switch (status) {
    case SignatureStatus::kValid:
      return "valid";
    case SignatureStatus::kMissing:
      return "missing";
    case SignatureStatus::kInvalid:
      return "invalid";
    case SignatureStatus::kNotChecked:
      return "not checked";
  }
  return "unknown";
}

// A key whose fingerprint is already present is not added and false is returned; the check is a
// linear scan.
bool TrustedKeys::Add(PublicKey key) {
  const bool known = std::any_of(keys_.begin(), keys_.end(),
                                 [&](const PublicKey& trusted) { return trusted.Fingerprint() == key.Fingerprint(); });
  if (known) return false;
  keys_.push_back(std::move(key));
  return true;
}

std::vector<std::string> TrustedKeys::Fingerprints() const {
  std::vector<std::string> fingerprints;
  fingerprints.reserve(keys_.size());
  for (const PublicKey& key : keys_) fingerprints.push_back(key.Fingerprint());
  return fingerprints;
}

SignatureVerdict TrustedKeys::Verify(const Sha256Digest& digest, std::span<const std::uint8_t> signature) const {
  SignatureVerdict verdict;
  // With no keys, the default-built verdict is returned unchanged.
  if (keys_.empty()) return verdict;
  bool some_key_of_its_length = false;
  for (const PublicKey& key : keys_) {
    const SignatureCheck check = key.Verify(digest, signature);
    if (check == SignatureCheck::kValid) {
      verdict.status = SignatureStatus::kValid;
      verdict.key = key.Fingerprint();
      return verdict;
    }
    // Only a key of the signature's length counts here: with a 2048-bit and a 4096-bit key, a
    // 300-byte signature is the wrong length for both and takes the second reason.
    if (check == SignatureCheck::kInvalid) some_key_of_its_length = true;
  }
  verdict.status = SignatureStatus::kInvalid;
  if (some_key_of_its_length) {
    verdict.reason = "the signature was not made by a trusted key over these bytes";
  } else {
    verdict.reason = "the signature is " + std::to_string(signature.size()) +
                     " bytes long, which no trusted key's signature is (cut short, or made by another key)";
  }
  return verdict;
}

SignatureVerdict MissingSignature(std::string_view reason) {
  return {SignatureStatus::kMissing, {}, std::string(reason)};
}

SignatureVerdict UnusableSignature(std::string_view reason) {
  return {SignatureStatus::kInvalid, {}, std::string(reason)};
}

}  // namespace crypto
