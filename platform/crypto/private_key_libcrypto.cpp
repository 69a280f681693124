// RSA private keys through libcrypto: decoded from DER, signing through EVP_PKEY_sign.
// libcrypto wipes the key's numbers when it frees them.
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "platform/crypto/key_checks.h"
#include "platform/crypto/libcrypto_support.h"
#include "platform/crypto/private_key_platform.h"

namespace crypto {

// Holds the libcrypto key, owned through libcrypto::Owned for as long as the PrivateKey holds this
// Impl.
struct PrivateKey::Impl {
  libcrypto::Owned<EVP_PKEY> key;
};

// Defined here, where Impl is a complete type, so PrivateKey can delete an Impl it only declares.
void PrivateKey::ImplDeleter::operator()(Impl* impl) const noexcept { delete impl; }

namespace {

// The key of a PrivateKeyInfo, once its algorithm is RSA; null and the reason when not.
libcrypto::Owned<EVP_PKEY> DecodeInfo(std::span<const std::uint8_t> der, KeyCheck& check) {
  // Every early return below keeps this undecodable-key reason, so a failed parse, trailing bytes
  // or a missing field all refuse the key as damaged.
  check = {KeyStatus::kDamaged, std::string(kUndecodableKey)};
  const unsigned char* data = der.data();
  const libcrypto::Owned<PKCS8_PRIV_KEY_INFO> info(
      d2i_PKCS8_PRIV_KEY_INFO(nullptr, &data, static_cast<long>(der.size())));
  const ASN1_OBJECT* algorithm = nullptr;
  const unsigned char* rsa_key = nullptr;
  int rsa_key_length = 0;
  // The parse must consume all of der, so bytes after the SEQUENCE refuse the key, and a negative
  // length is refused before it is cast to size_t.
  if (!info || data != der.data() + der.size() ||
      PKCS8_pkey_get0(&algorithm, &rsa_key, &rsa_key_length, nullptr, info.get()) != 1 || rsa_key_length < 0) {
    return nullptr;
  }
  check = CheckAlgorithm(libcrypto::OidText(algorithm), {rsa_key, static_cast<std::size_t>(rsa_key_length)});
  if (check.status != KeyStatus::kLoaded) return nullptr;
  // Reset once the algorithm passes, so a null from EVP_PKCS82PKEY still reaches the caller with
  // the damaged reason rather than a loaded status.
  check = {KeyStatus::kDamaged, std::string(kUndecodableKey)};
  return libcrypto::Owned<EVP_PKEY>(EVP_PKCS82PKEY(info.get()));
}

// Asks for the third prime factor, which only a multi-prime key carries; BN_clear_free wipes and
// frees it, and does nothing when the call left it null.
bool HasMorePrimes(const EVP_PKEY* key) {
  BIGNUM* third = nullptr;
  const bool has = EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_FACTOR3, &third) == 1;
  BN_clear_free(third);
  return has;
}

}  // namespace

KeyLoad<PrivateKey> PrivateKeyPlatform::Load(KeyForm form, std::span<const std::uint8_t> der) {
  libcrypto::Initialise();
  const libcrypto::ErrorMark mark;
  KeyCheck check{KeyStatus::kDamaged, std::string(kUndecodableKey)};
  libcrypto::Owned<EVP_PKEY> key = form == KeyForm::kPrivateKeyInfo
                                       ? DecodeInfo(der, check)
                                       : libcrypto::DecodeRsaKey(der, "type-specific", EVP_PKEY_KEYPAIR);
  if (!key) return Refusal<PrivateKey>(check);
  // Multi-prime keys are refused as unsupported before CheckRsaKey looks at the numbers.
  if (HasMorePrimes(key.get())) {
    return Refusal<PrivateKey>(KeyStatus::kUnsupported, "an RSA key of more than two primes");
  }
  check = libcrypto::CheckRsaKey(key.get());
  if (check.status != KeyStatus::kLoaded) return Refusal<PrivateKey>(check);
  // Taken while key is still here, before it moves into impl; Loaded then checks a signature made
  // by impl against this public half.
  const std::string info = libcrypto::PublicKeyInfoDer(key.get());
  ImplPtr impl(new PrivateKey::Impl{std::move(key)});
  return Loaded(std::move(impl), {reinterpret_cast<const std::uint8_t*>(info.data()), info.size()});
}

std::vector<std::uint8_t> PrivateKeyPlatform::Sign(const PrivateKey::Impl& impl, const Sha256Digest& digest) {
  const libcrypto::ErrorMark mark;
  const libcrypto::Owned<EVP_PKEY_CTX> context = libcrypto::SignatureContext(impl.key.get(), true);
  std::size_t length = 0;
  // EVP_PKEY_sign runs twice: first with no output buffer, to learn the largest signature length,
  // then into a buffer of that size.
  if (EVP_PKEY_sign(context.get(), nullptr, &length, digest.data(), digest.size()) != 1) {
    libcrypto::Fail("EVP_PKEY_sign");
  }
  std::vector<std::uint8_t> signature(length);
  if (EVP_PKEY_sign(context.get(), signature.data(), &length, digest.data(), digest.size()) != 1) {
    libcrypto::Fail("EVP_PKEY_sign");
  }
  // The second call may write fewer bytes than the first reported, so the vector is cut to that
  // count.
  signature.resize(length);
  return signature;
}

}  // namespace crypto
