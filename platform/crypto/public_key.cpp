/*
 * Public entry points for PublicKey: FromPem and FromDer screen their input and pass DER to the
 * platform's Load, which ends in PublicKeyPlatform::Loaded, where the fingerprint becomes the
 * SHA-256 hex of the SubjectPublicKeyInfo DER. Verify screens the signature's length before the
 * platform sees it.
 */
#include "platform/crypto/public_key.h"

#include <utility>

#include "platform/crypto/key_block.h"
#include "platform/crypto/public_key_platform.h"

namespace crypto {

std::string_view SignatureCheckName(SignatureCheck check) {
  switch (check) {
    case SignatureCheck::kValid:
      return "valid";
    case SignatureCheck::kInvalid:
      return "invalid";
    case SignatureCheck::kWrongLength:
      return "wrong length";
  }
  // Reached only for a value outside the three enumerators.
  return "unknown";
}

KeyLoad<PublicKey> PublicKey::FromPem(std::string_view pem) {
  const KeyBlock block = ReadKeyBlock(pem, KeyKind::kPublic);
  if (block.status != KeyStatus::kLoaded) return Refusal<PublicKey>(block.status, block.reason);
  return PublicKeyPlatform::Load(block.form, block.der.bytes());
}

KeyLoad<PublicKey> PublicKey::FromDer(std::span<const std::uint8_t> der) {
  // Size is tested first, so an oversized input is refused as unsupported without being parsed.
  if (der.size() > kMaximumKeyDerBytes) {
    return Refusal<PublicKey>(KeyStatus::kUnsupported, "larger than any key of up to 16384 bits");
  }
  if (!IsOneDerSequence(der)) return Refusal<PublicKey>(KeyStatus::kDamaged, kUndecodableKey);
  return PublicKeyPlatform::Load(KeyForm::kSubjectPublicKeyInfo, der);
}

PublicKey::PublicKey(std::unique_ptr<Impl, ImplDeleter> impl, int bits, std::string fingerprint)
    : impl_(std::move(impl)), bits_(bits), fingerprint_(std::move(fingerprint)) {}

SignatureCheck PublicKey::Verify(const Sha256Digest& digest, std::span<const std::uint8_t> signature) const {
  // The platform's Verify expects a signature as long as the modulus: for 2048 bits that is (2048
  // + 7) / 8 = 256 bytes, so a 255-byte signature returns kWrongLength here.
  if (signature.size() != SignatureBytes()) return SignatureCheck::kWrongLength;
  return PublicKeyPlatform::Verify(*impl_, digest, signature) ? SignatureCheck::kValid : SignatureCheck::kInvalid;
}

KeyLoad<PublicKey> PublicKeyPlatform::Loaded(ImplPtr impl, int bits, std::span<const std::uint8_t> info) {
  KeyLoad<PublicKey> result;
  result.status = KeyStatus::kLoaded;
  result.key.emplace(PublicKey(std::move(impl), bits, Sha256Hex(Sha256::Of(info))));
  return result;
}

}  // namespace crypto
