// What the libcrypto side of the seam shares: owners of libcrypto's objects,
// the one SHA-256 implementation fetched for the process, and error texts.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/key_checks.h"

namespace crypto::libcrypto {

struct Free {
  void operator()(EVP_MD_CTX* p) const noexcept { EVP_MD_CTX_free(p); }
  void operator()(EVP_PKEY* p) const noexcept { EVP_PKEY_free(p); }
  void operator()(EVP_PKEY_CTX* p) const noexcept { EVP_PKEY_CTX_free(p); }
  void operator()(X509_PUBKEY* p) const noexcept { X509_PUBKEY_free(p); }
  void operator()(PKCS8_PRIV_KEY_INFO* p) const noexcept { PKCS8_PRIV_KEY_INFO_free(p); }
  void operator()(BIGNUM* p) const noexcept { BN_free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Free>;

// Initialises libcrypto once, before the first call of ours into it: without the
// system's openssl.cnf, which nothing of a fixed format needs and which costs about a
// millisecond to read at every start. Every entry into the seam calls it first.
void Initialise();

// Keeps the errors libcrypto queues while it lives out of the thread's error queue:
// a refused key or signature is a result here, not an error left for others.
class ErrorMark {
 public:
  ErrorMark() noexcept;
  ~ErrorMark();
  ErrorMark(const ErrorMark&) = delete;
  ErrorMark& operator=(const ErrorMark&) = delete;
};

// SHA-256, fetched once for the process; throws CryptoError when libcrypto has none.
const EVP_MD* Sha256Md();

// Throws CryptoError naming call and libcrypto's first queued error (the queue is cleared).
[[noreturn]] void Fail(std::string_view call);

// The dotted text of an object identifier ("1.2.840.113549.1.1.1").
std::string OidText(const ASN1_OBJECT* oid);

// The SubjectPublicKeyInfo DER of key's public half, as libcrypto encodes it.
std::string PublicKeyInfoDer(const EVP_PKEY* key);

// The RSA key in der, exactly one structure of the decoder's structure name
// ("type-specific": PKCS #1) holding selection (EVP_PKEY_PUBLIC_KEY, EVP_PKEY_KEYPAIR); null when not.
Owned<EVP_PKEY> DecodeRsaKey(std::span<const std::uint8_t> der, const char* structure, int selection);

// The checks both platforms apply to an RSA key's numbers, on key's; throws CryptoError
// when key has none.
KeyCheck CheckRsaKey(const EVP_PKEY* key);

// An EVP_PKEY_CTX for key set up for PKCS #1 v1.5 signatures over SHA-256 digests,
// for signing (sign) or verifying; throws CryptoError.
Owned<EVP_PKEY_CTX> SignatureContext(EVP_PKEY* key, bool sign);

}  // namespace crypto::libcrypto
