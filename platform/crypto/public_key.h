// An RSA public key that verifies PKCS #1 v1.5 signatures over SHA-256 digests,
// the signatures openssl dgst -sha256 -sign writes (raw bytes, big-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/crypto/key_status.h"
#include "platform/crypto/sha256.h"

namespace crypto {

// The verdict on a signature.
enum class SignatureCheck {
  kValid,        // made by this key's private half over this digest
  kInvalid,      // of the right length, but not such a signature
  kWrongLength,  // not SignatureBytes() long: cut short, too long, or made by a key of another size
};

// A short fixed name of check: "valid", "invalid", "wrong length".
std::string_view SignatureCheckName(SignatureCheck check);

// An RSA public key of kMinimumRsaBits bits or more. One object is for one thread at a time.
class PublicKey {
 public:
  // Loads the first "PUBLIC KEY" (SubjectPublicKeyInfo, openssl rsa -pubout) or
  // "RSA PUBLIC KEY" (PKCS #1) block of pem; anything else is refused with a reason.
  static KeyLoad<PublicKey> FromPem(std::string_view pem);
  // Loads a SubjectPublicKeyInfo in DER, refused as FromPem refuses.
  static KeyLoad<PublicKey> FromDer(std::span<const std::uint8_t> der);

  // The modulus's length in bits.
  int Bits() const noexcept { return bits_; }
  // The length of every signature of the key, in bytes: the modulus's.
  std::size_t SignatureBytes() const noexcept { return (static_cast<std::size_t>(bits_) + 7) / 8; }
  // The SHA-256 of the key's SubjectPublicKeyInfo DER (as openssl pkey -pubin -outform DER
  // writes it), as 64 lower-case hexadecimal digits.
  const std::string& Fingerprint() const noexcept { return fingerprint_; }
  // Whether signature is this key's signature over digest (the SHA-256 of the signed
  // bytes). Throws CryptoError only when the platform fails, never for the signature.
  SignatureCheck Verify(const Sha256Digest& digest, std::span<const std::uint8_t> signature) const;

  struct Impl;  // the platform's key object, defined by each platform's side
  struct ImplDeleter {
    void operator()(Impl* impl) const noexcept;
  };

 private:
  friend struct PublicKeyPlatform;
  PublicKey(std::unique_ptr<Impl, ImplDeleter> impl, int bits, std::string fingerprint);

  std::unique_ptr<Impl, ImplDeleter> impl_;
  int bits_ = 0;
  std::string fingerprint_;
};

}  // namespace crypto
