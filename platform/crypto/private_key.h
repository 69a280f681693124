// An RSA private key that signs SHA-256 digests with PKCS #1 v1.5: the bytes
// openssl dgst -sha256 -sign writes, which openssl dgst -sha256 -verify accepts.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/crypto/key_status.h"
#include "platform/crypto/public_key.h"
#include "platform/crypto/sha256.h"

namespace crypto {

// An RSA private key of kMinimumRsaBits bits or more. Its material lives in the
// platform's key object; every copy of it in memory of ours is wiped once used.
// One object is for one thread at a time.
class PrivateKey {
 public:
  // Loads the first "PRIVATE KEY" (PKCS #8, openssl genrsa) or "RSA PRIVATE KEY"
  // (PKCS #1) block of pem; encrypted keys and anything else are refused with a
  // reason. A key whose parts do not belong together (it cannot make a signature
  // its public half verifies) is refused as damaged. The caller wipes pem.
  static KeyLoad<PrivateKey> FromPem(std::string_view pem);

  // The key's public half (its size and fingerprint).
  const PublicKey& Public() const noexcept { return public_; }
  // The signature over digest (the SHA-256 of the signed bytes): Public().SignatureBytes()
  // bytes, big-endian. Throws CryptoError when the platform fails.
  std::vector<std::uint8_t> Sign(const Sha256Digest& digest) const;

  struct Impl;  // the platform's key object, defined by each platform's side
  struct ImplDeleter {
    void operator()(Impl* impl) const noexcept;
  };

 private:
  friend struct PrivateKeyPlatform;
  PrivateKey(std::unique_ptr<Impl, ImplDeleter> impl, PublicKey public_half);

  std::unique_ptr<Impl, ImplDeleter> impl_;
  PublicKey public_;
};

}  // namespace crypto
