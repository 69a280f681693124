// The public keys a device or a caller trusts, and the verdict on a detached
// signature: valid with the key that made it, or why not. Shared by FirmLoader's
// device keys, image-auditor's --trust and fwimage verify, so all three decide alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/key_status.h"
#include "platform/crypto/public_key.h"
#include "platform/crypto/sha256.h"

namespace crypto {

// No signature of a key this package takes is longer: kMaximumRsaBits / 8 bytes.
inline constexpr std::size_t kMaximumSignatureBytes = kMaximumRsaBits / 8;

// The status of a file's signature, as reports name it.
enum class SignatureStatus {
  kValid,       // made by one of the trusted keys over the file's bytes
  kMissing,     // no signature file where one is required
  kInvalid,     // a signature, but made by no trusted key over these bytes (or unreadable)
  kNotChecked,  // no key was given to check it against
};

// The report's name of status: "valid", "missing", "invalid", "not checked".
std::string_view SignatureStatusName(SignatureStatus status);

// The verdict on one signature.
struct SignatureVerdict {
  SignatureStatus status = SignatureStatus::kNotChecked;
  std::string key;     // the fingerprint of the key that made it, when valid
  std::string reason;  // one line saying why not, when missing or invalid
};

// Trusted RSA public keys, each once (by fingerprint), in the order added.
class TrustedKeys {
 public:
  // Adds key unless a key of the same fingerprint is there; returns whether it was added.
  bool Add(PublicKey key);
  // Whether no key is trusted.
  bool Empty() const noexcept { return keys_.empty(); }
  // The trusted keys, in the order added.
  const std::vector<PublicKey>& Keys() const noexcept { return keys_; }
  // The keys' fingerprints, in the order added.
  std::vector<std::string> Fingerprints() const;
  // The verdict on signature over digest (the SHA-256 of the signed bytes): valid with
  // the first key that verifies it, else invalid with the reason. Not checked when no
  // key is trusted. Throws CryptoError only when the platform fails.
  SignatureVerdict Verify(const Sha256Digest& digest, std::span<const std::uint8_t> signature) const;

 private:
  std::vector<PublicKey> keys_;
};

// The verdict for a signature file that is not there.
SignatureVerdict MissingSignature(std::string_view reason);
// The verdict for a signature file that cannot be used (unreadable, a special file, too long).
SignatureVerdict UnusableSignature(std::string_view reason);

}  // namespace crypto
