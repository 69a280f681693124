// RSA public keys through CryptoAPI: decoded with CryptDecodeObjectEx, imported
// as a PUBLICKEYBLOB into the shared context, verified with CryptVerifySignature.
#include <vector>

#include "platform/crypto/cryptoapi_support.h"
#include "platform/crypto/key_checks.h"
#include "platform/crypto/public_key_platform.h"

namespace crypto {

// Holds a share of the common provider alongside the key, so the context the key was imported into
// outlives the key.
struct PublicKey::Impl {
  std::shared_ptr<const cryptoapi::Provider> provider;  // declared first: released after the key
  cryptoapi::KeyHandle key;
};

void PublicKey::ImplDeleter::operator()(Impl* impl) const noexcept { delete impl; }

KeyLoad<PublicKey> PublicKeyPlatform::Load(KeyForm form, std::span<const std::uint8_t> der) {
  std::vector<std::uint8_t> info_buffer;
  // rsa_key starts as der itself for the kRsaPublicKey form; for a SubjectPublicKeyInfo it is
  // moved to point into info_buffer, which must stay alive until the blob is decoded.
  std::span<const std::uint8_t> rsa_key = der;
  if (form == KeyForm::kSubjectPublicKeyInfo) {
    if (!cryptoapi::Decode(X509_PUBLIC_KEY_INFO, der, info_buffer)) {
      return Refusal<PublicKey>(KeyStatus::kDamaged, kUndecodableKey);
    }
    const auto* info = cryptoapi::As<CERT_PUBLIC_KEY_INFO>(info_buffer);
    rsa_key = std::span<const std::uint8_t>(info->PublicKey.pbData, info->PublicKey.cbData);
    const KeyCheck algorithm =
        CheckAlgorithm(info->Algorithm.pszObjId != nullptr ? info->Algorithm.pszObjId : "", rsa_key);
    if (algorithm.status != KeyStatus::kLoaded) return Refusal<PublicKey>(algorithm);
    if (info->PublicKey.cUnusedBits != 0) return Refusal<PublicKey>(KeyStatus::kDamaged, kUndecodableKey);
  }

  // RSAPublicKey: the modulus and the exponent, nothing else.
  std::vector<std::uint8_t> sequence;
  std::span<const CRYPT_DER_BLOB> items;
  // Exactly two items, the modulus then the exponent; any other count is damaged.
  if (!cryptoapi::SequenceItems(rsa_key, sequence, items) || items.size() != 2) {
    return Refusal<PublicKey>(KeyStatus::kDamaged, kUndecodableKey);
  }
  // check.bits, the modulus's length, is what Loaded records for the key.
  const KeyCheck check = cryptoapi::CheckRsaNumbers(items[0], items[1]);
  if (check.status != KeyStatus::kLoaded) return Refusal<PublicKey>(check);

  std::vector<std::uint8_t> blob;
  if (!cryptoapi::Decode(RSA_CSP_PUBLICKEYBLOB, rsa_key, blob)) {
    return Refusal<PublicKey>(KeyStatus::kDamaged, kUndecodableKey);
  }
  // impl exists before the import so the provider's handle is held; when the import fails it is
  // freed with no key in it.
  ImplPtr impl(new PublicKey::Impl{cryptoapi::SharedProvider(), {}});
  HCRYPTKEY handle = 0;
  if (!CryptImportKey(impl->provider->handle(), blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &handle)) {
    return Refusal<PublicKey>(KeyStatus::kDamaged, kUndecodableKey);
  }
  impl->key.reset(new HCRYPTKEY(handle));
  // The SubjectPublicKeyInfo is built from the blob, which both input forms reach, rather than
  // taken from der.
  return Loaded(std::move(impl), check.bits, cryptoapi::PublicKeyInfoDer(blob));
}

bool PublicKeyPlatform::Verify(const PublicKey::Impl& impl, const Sha256Digest& digest,
                               std::span<const std::uint8_t> signature) {
  const cryptoapi::HashHandle hash = cryptoapi::DigestHash(impl.provider->handle(), digest);
  // CryptoAPI keeps signatures little-endian: the reverse of the bytes openssl writes.
  const std::vector<std::uint8_t> reversed(signature.rbegin(), signature.rend());
  // A false result covers both a signature that does not verify and a failing call.
  return CryptVerifySignatureW(*hash, reversed.data(), static_cast<DWORD>(reversed.size()), *impl.key, nullptr, 0) !=
         FALSE;
}

}  // namespace crypto
