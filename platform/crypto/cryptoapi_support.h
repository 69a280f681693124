// What the CryptoAPI side of the seam shares: owners of provider, key and hash
// handles, the process's shared provider, decoding into buffers we own, and
// error texts.
#pragma once

// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/key_checks.h"
#include "platform/crypto/secret_bytes.h"

namespace crypto::cryptoapi {

// Throws CryptoError naming call and GetLastError().
[[noreturn]] void Fail(std::string_view call);

// A CRYPT_VERIFYCONTEXT context of the RSA and AES provider (it has SHA-256).
class Provider {
 public:
  // Acquires a context of its own; throws CryptoError.
  Provider();
  ~Provider();
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;
  HCRYPTPROV handle() const noexcept { return handle_; }

 private:
  HCRYPTPROV handle_ = 0;
};

// The provider the process's hashes and public keys share, acquired on first use; throws CryptoError.
std::shared_ptr<const Provider> SharedProvider();

struct DestroyKey {
  void operator()(const HCRYPTKEY* key) const noexcept;
};
struct DestroyHash {
  void operator()(const HCRYPTHASH* hash) const noexcept;
};
// A key or hash handle, destroyed with its owner (the handle lives in the pointee).
using KeyHandle = std::unique_ptr<HCRYPTKEY, DestroyKey>;
using HashHandle = std::unique_ptr<HCRYPTHASH, DestroyHash>;

// A SHA-256 hash object of provider holding digest as its value, ready to sign or verify; throws CryptoError.
HashHandle DigestHash(HCRYPTPROV provider, std::span<const std::uint8_t> digest);

// Decodes der as type (X509_ASN_ENCODING) into out, which the decoded structure
// points into, as may its pointers into der; false when der is not of that type.
bool Decode(LPCSTR type, std::span<const std::uint8_t> der, std::vector<std::uint8_t>& out);
// The same into a buffer for key material.
bool DecodeSecret(LPCSTR type, std::span<const std::uint8_t> der, SecretBytes& out);

// The decoded structure at the start of a buffer that Decode or DecodeSecret filled.
template <typename T, typename Buffer>
const T* As(const Buffer& decoded) {
  return reinterpret_cast<const T*>(decoded.data());
}

// The integers of a DER SEQUENCE of integers, count and all; false when der is no such sequence.
bool SequenceItems(std::span<const std::uint8_t> der, std::vector<std::uint8_t>& decoded,
                   std::span<const CRYPT_DER_BLOB>& items);
// The checks both platforms apply to an RSA key's numbers, on the DER INTEGERs modulus
// and exponent; damaged when either is no INTEGER.
KeyCheck CheckRsaNumbers(const CRYPT_DER_BLOB& modulus, const CRYPT_DER_BLOB& exponent);

// The dotted object identifier of an AlgorithmIdentifier's DER; empty when it is none.
std::string AlgorithmOid(const CRYPT_DER_BLOB& algorithm_identifier);

// The canonical SubjectPublicKeyInfo DER (rsaEncryption, NULL parameters) of a PUBLICKEYBLOB; throws CryptoError.
std::vector<std::uint8_t> PublicKeyInfoDer(std::span<const std::uint8_t> public_key_blob);

}  // namespace crypto::cryptoapi
