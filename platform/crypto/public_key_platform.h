// What each platform's side of PublicKey provides, and how it hands a loaded key over.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/crypto/key_block.h"
#include "platform/crypto/public_key.h"

namespace crypto {

struct PublicKeyPlatform {
  using ImplPtr = std::unique_ptr<PublicKey::Impl, PublicKey::ImplDeleter>;

  // Loads der, one DER SEQUENCE of form kSubjectPublicKeyInfo or kRsaPublicKey (each platform).
  static KeyLoad<PublicKey> Load(KeyForm form, std::span<const std::uint8_t> der);
  // Whether signature, as long as the modulus, is impl's over digest (each platform).
  static bool Verify(const PublicKey::Impl& impl, const Sha256Digest& digest, std::span<const std::uint8_t> signature);
  // The loaded key: impl with its modulus's bits and the canonical SubjectPublicKeyInfo DER of it.
  static KeyLoad<PublicKey> Loaded(ImplPtr impl, int bits, std::span<const std::uint8_t> info);
};

}  // namespace crypto
