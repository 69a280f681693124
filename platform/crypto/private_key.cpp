/*
 * Loads a private key from PEM and signs with it, checking that each signature has the length its
 * public half implies. FromPem reads the block, and the platform's Load decodes and imports it.
 * Load then passes the platform key and its SubjectPublicKeyInfo to Loaded, which builds the
 * public half and refuses a key that cannot verify its own signature.
 */
#include "platform/crypto/private_key.h"

#include <string>
#include <utility>

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/key_block.h"
#include "platform/crypto/private_key_platform.h"

namespace crypto {

KeyLoad<PrivateKey> PrivateKey::FromPem(std::string_view pem) {
  const KeyBlock block = ReadKeyBlock(pem, KeyKind::kPrivate);
  if (block.status != KeyStatus::kLoaded) return Refusal<PrivateKey>(block.status, block.reason);
  return PrivateKeyPlatform::Load(block.form, block.der.bytes());
}

PrivateKey::PrivateKey(std::unique_ptr<Impl, ImplDeleter> impl, PublicKey public_half)
    : impl_(std::move(impl)), public_(std::move(public_half)) {}

std::vector<std::uint8_t> PrivateKey::Sign(const Sha256Digest& digest) const {
  std::vector<std::uint8_t> signature = PrivateKeyPlatform::Sign(*impl_, digest);
  // A signature must be exactly the modulus's byte length. Any other length is thrown as a
  // CryptoError instead of being returned.
  if (signature.size() != public_.SignatureBytes()) {
    throw CryptoError("a signature of " + std::to_string(signature.size()) + " bytes for a key of " +
                      std::to_string(public_.Bits()) + " bits");
  }
  return signature;
}

KeyLoad<PrivateKey> PrivateKeyPlatform::Loaded(ImplPtr impl, std::span<const std::uint8_t> public_info) {
  KeyLoad<PublicKey> public_half = PublicKey::FromDer(public_info);
  if (!public_half.key) return Refusal<PrivateKey>(public_half.status, public_half.reason);
  PrivateKey key(std::move(impl), std::move(*public_half.key));
  // A key whose private part does not match its public numbers signs nonsense:
  // refuse it now rather than hand out signatures nobody can verify.
  const Sha256Digest probe = Sha256::Of(std::string_view("a private key's check of itself"));
  // Both Sign's length check and platform failures throw CryptoError. Here that error becomes a
  // damaged-key refusal instead of escaping the load.
  try {
    if (key.Public().Verify(probe, key.Sign(probe)) != SignatureCheck::kValid) {
      return Refusal<PrivateKey>(KeyStatus::kDamaged, "the key's private part does not belong to its public part");
    }
  } catch (const CryptoError& error) {
    return Refusal<PrivateKey>(KeyStatus::kDamaged, std::string("the key cannot sign: ") + error.what());
  }
  KeyLoad<PrivateKey> result;
  result.status = KeyStatus::kLoaded;
  result.key.emplace(std::move(key));
  return result;
}

}  // namespace crypto
