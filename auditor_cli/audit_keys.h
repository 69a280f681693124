// The keys of one image-auditor command: the public keys --trust names and
// the private key --sign names, loaded once before any folder is touched and
// shared by the threads that check folders at once.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/crypto/private_key.h"
#include "platform/crypto/trusted_keys.h"
#include "verify/signed_list.h"

namespace auditor {

// No key file longer than this is read.
inline constexpr std::size_t kMaxKeyFileBytes = std::size_t{64} * 1024;

class AuditKeys {
 public:
  // Loads every key file: each must be a regular file of at most kMaxKeyFileBytes
  // holding a key the platform takes. False with one line per file that failed
  // in errors ("FILE: why"); the private key's bytes are wiped once loaded.
  bool Load(const std::vector<std::string>& trustFiles, const std::string& signFile, std::vector<std::string>& errors);

  // Trusts key as a --trust file holding it does; false when a key of its fingerprint is trusted already.
  bool Trust(crypto::PublicKey key) { return trusted_.Add(std::move(key)); }
  // Whether --trust gave keys.
  bool Trusting() const noexcept { return !trusted_.Empty(); }
  // Whether --sign gave a key.
  bool Signing() const noexcept { return signer_.has_value(); }
  // The fingerprint of the signing key; empty when none.
  std::string SignerFingerprint() const;

  // The verdict on list's signature with the trusted keys (JudgeSignature), one thread at a time.
  crypto::SignatureVerdict Judge(const SignedList& list) const;
  // The signature of the signing key over digest, one thread at a time.
  std::vector<std::uint8_t> Sign(const crypto::Sha256Digest& digest) const;

 private:
  crypto::TrustedKeys trusted_;
  std::optional<crypto::PrivateKey> signer_;
  mutable std::mutex mutex_;  // a key object serves one thread at a time
};

}  // namespace auditor
