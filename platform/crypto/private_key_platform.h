// What each platform's side of PrivateKey provides, and how it hands a loaded key over.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/crypto/key_block.h"
#include "platform/crypto/private_key.h"

namespace crypto {

struct PrivateKeyPlatform {
  using ImplPtr = std::unique_ptr<PrivateKey::Impl, PrivateKey::ImplDeleter>;

  // Loads der, one DER SEQUENCE of form kPrivateKeyInfo or kRsaPrivateKey (each platform).
  static KeyLoad<PrivateKey> Load(KeyForm form, std::span<const std::uint8_t> der);
  // impl's signature over digest, big-endian (each platform); throws CryptoError.
  static std::vector<std::uint8_t> Sign(const PrivateKey::Impl& impl, const Sha256Digest& digest);
  // The loaded key: impl with the SubjectPublicKeyInfo DER of its public half, once
  // a signature it makes verifies with that half; refused as damaged otherwise.
  static KeyLoad<PrivateKey> Loaded(ImplPtr impl, std::span<const std::uint8_t> public_info);
};

}  // namespace crypto
