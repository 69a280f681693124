#include "platform/crypto/cryptoapi_support.h"

#include "common/text_format.h"
#include "platform/crypto/crypto_error.h"

namespace crypto::cryptoapi {

void Fail(std::string_view call) {
  const DWORD error = GetLastError();
  throw CryptoError("CryptoAPI: " + std::string(call) + " failed (error " + common::Hex32(error) + ")");
}

Provider::Provider() {
  if (!CryptAcquireContextW(&handle_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) {
    Fail("CryptAcquireContext(PROV_RSA_AES)");
  }
}

Provider::~Provider() { CryptReleaseContext(handle_, 0); }

std::shared_ptr<const Provider> SharedProvider() {
  // Every hash and public key holds a share, so the context outlives them all,
  // whatever the order of destruction at exit.
  static const std::shared_ptr<const Provider> provider = std::make_shared<const Provider>();
  return provider;
}

void DestroyKey::operator()(const HCRYPTKEY* key) const noexcept {
  CryptDestroyKey(*key);
  delete key;
}

void DestroyHash::operator()(const HCRYPTHASH* hash) const noexcept {
  CryptDestroyHash(*hash);
  delete hash;
}

HashHandle DigestHash(HCRYPTPROV provider, std::span<const std::uint8_t> digest) {
  HCRYPTHASH handle = 0;
  if (!CryptCreateHash(provider, CALG_SHA_256, 0, 0, &handle)) Fail("CryptCreateHash(CALG_SHA_256)");
  HashHandle hash(new HCRYPTHASH(handle));
  if (!CryptSetHashParam(handle, HP_HASHVAL, digest.data(), 0)) Fail("CryptSetHashParam(HP_HASHVAL)");
  return hash;
}

namespace {

// Decodes into a buffer of a caller's kind: size first, then the structure.
template <typename Buffer, typename Make>
bool DecodeInto(LPCSTR type, std::span<const std::uint8_t> der, Buffer& out, Make make) {
  if (der.size() > MAXDWORD) return false;
  const auto size = static_cast<DWORD>(der.size());
  DWORD needed = 0;
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, type, der.data(), size, CRYPT_DECODE_NOCOPY_FLAG, nullptr, nullptr,
                           &needed)) {
    return false;
  }
  out = make(needed);
  DWORD written = needed;
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, type, der.data(), size, CRYPT_DECODE_NOCOPY_FLAG, nullptr, out.data(),
                           &written)) {
    return false;
  }
  return written <= needed;
}

}  // namespace

bool Decode(LPCSTR type, std::span<const std::uint8_t> der, std::vector<std::uint8_t>& out) {
  return DecodeInto(type, der, out, [](DWORD size) { return std::vector<std::uint8_t>(size); });
}

bool DecodeSecret(LPCSTR type, std::span<const std::uint8_t> der, SecretBytes& out) {
  return DecodeInto(type, der, out, [](DWORD size) { return SecretBytes(size); });
}

bool SequenceItems(std::span<const std::uint8_t> der, std::vector<std::uint8_t>& decoded,
                   std::span<const CRYPT_DER_BLOB>& items) {
  if (!Decode(X509_SEQUENCE_OF_ANY, der, decoded)) return false;
  const auto* sequence = As<CRYPT_SEQUENCE_OF_ANY>(decoded);
  items = std::span<const CRYPT_DER_BLOB>(sequence->rgValue, sequence->cValue);
  return true;
}

namespace {

// The big-endian magnitude of a DER INTEGER, and whether it is negative; false when it is none.
bool IntegerOf(const CRYPT_DER_BLOB& item, std::vector<std::uint8_t>& magnitude, bool& negative) {
  std::vector<std::uint8_t> decoded;
  if (!Decode(X509_MULTI_BYTE_INTEGER, {item.pbData, item.cbData}, decoded)) return false;
  const auto* integer = As<CRYPT_INTEGER_BLOB>(decoded);
  // Little-endian two's complement: the sign is the top bit of the last byte.
  const std::span<const std::uint8_t> little(integer->pbData, integer->cbData);
  negative = !little.empty() && (little.back() & 0x80) != 0;
  magnitude.assign(little.rbegin(), little.rend());
  return true;
}

}  // namespace

KeyCheck CheckRsaNumbers(const CRYPT_DER_BLOB& modulus, const CRYPT_DER_BLOB& exponent) {
  std::vector<std::uint8_t> n;
  std::vector<std::uint8_t> e;
  bool n_negative = false;
  bool e_negative = false;
  if (!IntegerOf(modulus, n, n_negative) || !IntegerOf(exponent, e, e_negative)) {
    return {KeyStatus::kDamaged, std::string(kUndecodableKey)};
  }
  return crypto::CheckRsaNumbers(n, e, n_negative || e_negative);
}

std::string AlgorithmOid(const CRYPT_DER_BLOB& algorithm_identifier) {
  // CryptoAPI names the algorithm of a SubjectPublicKeyInfo: wrap the identifier
  // in one, with an empty key, and let it decode the identifier there.
  const std::size_t content = std::size_t{algorithm_identifier.cbData} + 3;
  std::vector<std::uint8_t> info = {0x30};
  if (content < 0x80) {
    info.push_back(static_cast<std::uint8_t>(content));
  } else if (content <= 0xFFFF) {
    info.insert(info.end(), {0x82, static_cast<std::uint8_t>(content >> 8), static_cast<std::uint8_t>(content)});
  } else {
    return "";
  }
  info.insert(info.end(), algorithm_identifier.pbData, algorithm_identifier.pbData + algorithm_identifier.cbData);
  info.insert(info.end(), {0x03, 0x01, 0x00});
  std::vector<std::uint8_t> decoded;
  if (!Decode(X509_PUBLIC_KEY_INFO, info, decoded)) return "";
  const char* oid = As<CERT_PUBLIC_KEY_INFO>(decoded)->Algorithm.pszObjId;
  return oid != nullptr ? oid : "";
}

std::vector<std::uint8_t> PublicKeyInfoDer(std::span<const std::uint8_t> public_key_blob) {
  DWORD size = 0;
  if (!CryptEncodeObjectEx(X509_ASN_ENCODING, RSA_CSP_PUBLICKEYBLOB, public_key_blob.data(), 0, nullptr, nullptr,
                           &size)) {
    Fail("CryptEncodeObjectEx(RSA_CSP_PUBLICKEYBLOB)");
  }
  std::vector<std::uint8_t> rsa_key(size);
  if (!CryptEncodeObjectEx(X509_ASN_ENCODING, RSA_CSP_PUBLICKEYBLOB, public_key_blob.data(), 0, nullptr, rsa_key.data(),
                           &size)) {
    Fail("CryptEncodeObjectEx(RSA_CSP_PUBLICKEYBLOB)");
  }
  rsa_key.resize(size);

  static BYTE null_parameters[] = {0x05, 0x00};
  static char rsa_oid[] = szOID_RSA_RSA;
  CERT_PUBLIC_KEY_INFO info{};
  info.Algorithm.pszObjId = rsa_oid;
  info.Algorithm.Parameters.cbData = sizeof null_parameters;
  info.Algorithm.Parameters.pbData = null_parameters;
  info.PublicKey.cbData = size;
  info.PublicKey.pbData = rsa_key.data();
  info.PublicKey.cUnusedBits = 0;
  DWORD info_size = 0;
  if (!CryptEncodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, &info, 0, nullptr, nullptr, &info_size)) {
    Fail("CryptEncodeObjectEx(X509_PUBLIC_KEY_INFO)");
  }
  std::vector<std::uint8_t> der(info_size);
  if (!CryptEncodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, &info, 0, nullptr, der.data(), &info_size)) {
    Fail("CryptEncodeObjectEx(X509_PUBLIC_KEY_INFO)");
  }
  der.resize(info_size);
  return der;
}

}  // namespace crypto::cryptoapi
