/*
 * Builds the one-call digests on a fresh incremental Sha256 each, and gives a digest's hex text
 * through common::HexBytes.
 */
#include "platform/crypto/sha256.h"

#include "common/text_format.h"

namespace crypto {

Sha256Digest Sha256::Of(std::span<const std::uint8_t> bytes) {
  Sha256 digest;
  digest.Update(bytes);
  return digest.Final();
}

Sha256Digest Sha256::Of(std::string_view text) {
  Sha256 digest;
  digest.Update(text.data(), text.size());
  return digest.Final();
}

std::string Sha256Hex(const Sha256Digest& digest) { return common::HexBytes(digest); }

}  // namespace crypto
