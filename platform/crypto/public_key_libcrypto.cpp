// RSA public keys through libcrypto: decoded from DER, verified through EVP_PKEY_verify.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "platform/crypto/key_checks.h"
#include "platform/crypto/libcrypto_support.h"
#include "platform/crypto/public_key_platform.h"

namespace crypto {

struct PublicKey::Impl {
  libcrypto::Owned<EVP_PKEY> key;
};

// Defined here, where Impl is a complete type, so deleting it frees the key through
// libcrypto::Owned.
void PublicKey::ImplDeleter::operator()(Impl* impl) const noexcept { delete impl; }

namespace {

// The key of a SubjectPublicKeyInfo, once its algorithm is RSA; null and the reason when not.
libcrypto::Owned<EVP_PKEY> DecodeInfo(std::span<const std::uint8_t> der, KeyCheck& check) {
  // Starts as damaged so each early null return carries the undecodable-key reason.
  check = {KeyStatus::kDamaged, std::string(kUndecodableKey)};
  const unsigned char* data = der.data();
  const libcrypto::Owned<X509_PUBKEY> info(d2i_X509_PUBKEY(nullptr, &data, static_cast<long>(der.size())));
  ASN1_OBJECT* algorithm = nullptr;
  const unsigned char* rsa_key = nullptr;
  int rsa_key_length = 0;
  // d2i advances data; stopping short of the end of der means bytes trail the structure and the
  // key is refused. The negative-length test guards the size_t cast below.
  if (!info || data != der.data() + der.size() ||
      X509_PUBKEY_get0_param(&algorithm, &rsa_key, &rsa_key_length, nullptr, info.get()) != 1 || rsa_key_length < 0) {
    return nullptr;
  }
  check = CheckAlgorithm(libcrypto::OidText(algorithm), {rsa_key, static_cast<std::size_t>(rsa_key_length)});
  if (check.status != KeyStatus::kLoaded) return nullptr;
  // Reset once the algorithm passes, so if X509_PUBKEY_get returns null the caller still refuses
  // the key as damaged.
  check = {KeyStatus::kDamaged, std::string(kUndecodableKey)};
  return libcrypto::Owned<EVP_PKEY>(X509_PUBKEY_get(info.get()));
}

}  // namespace

KeyLoad<PublicKey> PublicKeyPlatform::Load(KeyForm form, std::span<const std::uint8_t> der) {
  libcrypto::Initialise();
  const libcrypto::ErrorMark mark;
  KeyCheck check{KeyStatus::kDamaged, std::string(kUndecodableKey)};
  // The kRsaPublicKey form goes to DecodeRsaKey asking for the public part only; check keeps its
  // damaged default if that returns null.
  libcrypto::Owned<EVP_PKEY> key = form == KeyForm::kSubjectPublicKeyInfo
                                       ? DecodeInfo(der, check)
                                       : libcrypto::DecodeRsaKey(der, "type-specific", EVP_PKEY_PUBLIC_KEY);
  if (!key) return Refusal<PublicKey>(check);
  check = libcrypto::CheckRsaKey(key.get());
  if (check.status != KeyStatus::kLoaded) return Refusal<PublicKey>(check);
  // Computed before key moves into impl.
  const std::string info = libcrypto::PublicKeyInfoDer(key.get());
  ImplPtr impl(new PublicKey::Impl{std::move(key)});
  return Loaded(std::move(impl), check.bits, {reinterpret_cast<const std::uint8_t*>(info.data()), info.size()});
}

bool PublicKeyPlatform::Verify(const PublicKey::Impl& impl, const Sha256Digest& digest,
                               std::span<const std::uint8_t> signature) {
  const libcrypto::ErrorMark mark;
  const libcrypto::Owned<EVP_PKEY_CTX> context = libcrypto::SignatureContext(impl.key.get(), false);
  // Only a return of 1 is valid; 0 and the negative error returns both read as a signature that
  // does not verify.
  return EVP_PKEY_verify(context.get(), signature.data(), signature.size(), digest.data(), digest.size()) == 1;
}

}  // namespace crypto
