/*
 * Holds the libcrypto calls the OpenSSL side relies on: one-time library setup, a process-wide
 * SHA-256 digest, turning queued errors into CryptoError, DER encoding and decoding of RSA keys,
 * and signature contexts. Sha256Md calls Initialise itself. Failing calls go through Fail, which
 * empties the thread's error queue before it throws.
 */
#include "platform/crypto/libcrypto_support.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/rsa.h>

#include <array>
#include <utility>

#include "platform/crypto/crypto_error.h"

namespace crypto::libcrypto {

void Initialise() {
  // The function-local static runs the setup once, even when threads race. A failed setup stays
  // recorded, so every later call throws again.
  static const bool initialised = OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;
  if (!initialised) Fail("OPENSSL_init_crypto");
}

ErrorMark::ErrorMark() noexcept { ERR_set_mark(); }

ErrorMark::~ErrorMark() { ERR_pop_to_mark(); }

const EVP_MD* Sha256Md() {
  Initialise();
  // Fetched once: an implicit fetch on every initialisation would look the digest up each time.
  // Kept for the life of the process, so no object that outlives static destruction loses it.
  static const EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA2-256", nullptr);
  if (md == nullptr) Fail("EVP_MD_fetch(SHA2-256)");
  return md;
}

void Fail(std::string_view call) {
  std::array<char, 256> text{};
  // Only the first queued error is reported. Clearing the rest keeps them from surfacing in a
  // later, unrelated failure.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  std::string message = "libcrypto: " + std::string(call) + " failed";
  if (code != 0) {
    ERR_error_string_n(code, text.data(), text.size());
    message += std::string(" (") + text.data() + ")";
  }
  throw CryptoError(message);
}

std::string OidText(const ASN1_OBJECT* oid) {
  std::array<char, 128> text{};
  const int length = OBJ_obj2txt(text.data(), static_cast<int>(text.size()), oid, 1);
  // OBJ_obj2txt returns the full text length even when it truncates, so a length that fills the
  // 128-byte buffer marks text that was cut short. The flag 1 asks for dotted numbers rather than
  // names.
  if (length <= 0 || static_cast<std::size_t>(length) >= text.size()) return "(unreadable)";
  return std::string(text.data(), static_cast<std::size_t>(length));
}

std::string PublicKeyInfoDer(const EVP_PKEY* key) {
  unsigned char* der = nullptr;
  // With der null, i2d_PUBKEY allocates the encoding itself, so it is copied into the string and
  // then freed with OPENSSL_free.
  const int length = i2d_PUBKEY(key, &der);
  if (length <= 0) Fail("i2d_PUBKEY");
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
  OPENSSL_free(der);
  return bytes;
}

Owned<EVP_PKEY> DecodeRsaKey(std::span<const std::uint8_t> der, const char* structure, int selection) {
  EVP_PKEY* key = nullptr;
  std::unique_ptr<OSSL_DECODER_CTX, decltype(&OSSL_DECODER_CTX_free)> decoder(
      OSSL_DECODER_CTX_new_for_pkey(&key, "DER", structure, "RSA", selection, nullptr, nullptr),
      &OSSL_DECODER_CTX_free);
  if (!decoder) Fail("OSSL_DECODER_CTX_new_for_pkey");
  const unsigned char* data = der.data();
  std::size_t left = der.size();
  const bool decoded = OSSL_DECODER_from_data(decoder.get(), &data, &left) == 1;
  // The key is taken into an owner before the result is checked, so any key the decoder set is
  // freed even when decoding failed or left bytes behind. A non-zero left refuses trailing data
  // after the one structure.
  Owned<EVP_PKEY> owned(key);
  if (!decoded || left != 0) return nullptr;
  return owned;
}

KeyCheck CheckRsaKey(const EVP_PKEY* key) {
  if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) return {KeyStatus::kNotRsa, "not an RSA key"};
  std::vector<std::uint8_t> modulus;
  std::vector<std::uint8_t> exponent;
  bool negative = false;
  for (const auto& [name, out] :
       {std::pair{OSSL_PKEY_PARAM_RSA_N, &modulus}, std::pair{OSSL_PKEY_PARAM_RSA_E, &exponent}}) {
    BIGNUM* raw = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &raw) != 1) Fail("EVP_PKEY_get_bn_param");
    const Owned<BIGNUM> number(raw);
    // BN_bn2bin writes the magnitude big-endian without a sign, so the sign travels separately in
    // negative for CheckRsaNumbers.
    out->resize(static_cast<std::size_t>(BN_num_bytes(number.get())));
    BN_bn2bin(number.get(), out->data());
    negative = negative || BN_is_negative(number.get()) != 0;
  }
  return CheckRsaNumbers(modulus, exponent, negative);
}

Owned<EVP_PKEY_CTX> SignatureContext(EVP_PKEY* key, bool sign) {
  Owned<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!context) Fail("EVP_PKEY_CTX_new_from_pkey");
  if ((sign ? EVP_PKEY_sign_init(context.get()) : EVP_PKEY_verify_init(context.get())) <= 0) {
    Fail(sign ? "EVP_PKEY_sign_init" : "EVP_PKEY_verify_init");
  }
  if (EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0) Fail("EVP_PKEY_CTX_set_rsa_padding");
  if (EVP_PKEY_CTX_set_signature_md(context.get(), Sha256Md()) <= 0) Fail("EVP_PKEY_CTX_set_signature_md");
  return context;
}

}  // namespace crypto::libcrypto
