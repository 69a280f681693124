// RSA private keys through CryptoAPI: the PKCS #8 wrapping and the PKCS #1 key
// decoded with CryptDecodeObjectEx, imported as a PRIVATEKEYBLOB into a context
// of the key's own (CryptSignHash signs with the context's signature key), signed
// with CryptSignHash. Every decoded copy of the key is wiped after the import.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/crypto/cryptoapi_support.h"
#include "platform/crypto/key_checks.h"
#include "platform/crypto/private_key_platform.h"

namespace crypto {

struct PrivateKey::Impl {
  std::unique_ptr<cryptoapi::Provider> provider;  // declared first: released after the key
  cryptoapi::KeyHandle key;
};

void PrivateKey::ImplDeleter::operator()(Impl* impl) const noexcept { delete impl; }

namespace {

// A two-prime RSAPrivateKey has nine integers: version 0, n, e, d, p, q, d mod (p-1), d mod (q-1), q^-1 mod p.
constexpr std::size_t kTwoPrimeItems = 9;

KeyCheck Undecodable() { return {KeyStatus::kDamaged, std::string(kUndecodableKey)}; }

// The RSAPrivateKey inside the PrivateKeyInfo der, once its algorithm is RSA; outer
// and octets hold the decoded structures it points into.
KeyCheck UnwrapInfo(std::span<const std::uint8_t> der, SecretBytes& outer, SecretBytes& octets,
                    std::span<const std::uint8_t>& rsa_key) {
  // version, algorithm, key, then optional attributes
  if (!cryptoapi::DecodeSecret(X509_SEQUENCE_OF_ANY, der, outer)) return Undecodable();
  const auto* sequence = cryptoapi::As<CRYPT_SEQUENCE_OF_ANY>(outer);
  const std::span<const CRYPT_DER_BLOB> items(sequence->rgValue, sequence->cValue);
  constexpr std::uint8_t kInteger = 0x02;
  constexpr std::uint8_t kAttributes = 0xA0;  // [0], constructed
  if (items.size() < 3 || items.size() > 4) return Undecodable();
  if (items[0].cbData == 0 || items[0].pbData[0] != kInteger) return Undecodable();
  if (items.size() == 4 && (items[3].cbData == 0 || items[3].pbData[0] != kAttributes)) return Undecodable();
  const std::string oid = cryptoapi::AlgorithmOid(items[1]);
  if (oid.empty()) return Undecodable();
  if (!cryptoapi::DecodeSecret(X509_OCTET_STRING, {items[2].pbData, items[2].cbData}, octets)) return Undecodable();
  const auto* octet_string = cryptoapi::As<CRYPT_DATA_BLOB>(octets);
  rsa_key = std::span<const std::uint8_t>(octet_string->pbData, octet_string->cbData);
  return CheckAlgorithm(oid, rsa_key);
}

// The checks of the numbers of the RSAPrivateKey der.
KeyCheck CheckPrivateKey(std::span<const std::uint8_t> der) {
  SecretBytes sequence;
  if (!cryptoapi::DecodeSecret(X509_SEQUENCE_OF_ANY, der, sequence)) return Undecodable();
  const auto* integers = cryptoapi::As<CRYPT_SEQUENCE_OF_ANY>(sequence);
  if (integers->cValue > kTwoPrimeItems) return {KeyStatus::kUnsupported, "an RSA key of more than two primes"};
  if (integers->cValue < kTwoPrimeItems) return Undecodable();
  const std::span<const CRYPT_DER_BLOB> items(integers->rgValue, integers->cValue);
  int version = -1;
  DWORD version_size = sizeof version;
  if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_INTEGER, items[0].pbData, items[0].cbData, 0, nullptr, &version,
                           &version_size) ||
      version != 0) {
    return Undecodable();
  }
  return cryptoapi::CheckRsaNumbers(items[1], items[2]);
}

}  // namespace

KeyLoad<PrivateKey> PrivateKeyPlatform::Load(KeyForm form, std::span<const std::uint8_t> der) {
  SecretBytes outer;
  SecretBytes octets;
  std::span<const std::uint8_t> rsa_key = der;
  if (form == KeyForm::kPrivateKeyInfo) {
    const KeyCheck unwrapped = UnwrapInfo(der, outer, octets, rsa_key);
    if (unwrapped.status != KeyStatus::kLoaded) return Refusal<PrivateKey>(unwrapped);
  }
  const KeyCheck check = CheckPrivateKey(rsa_key);
  if (check.status != KeyStatus::kLoaded) return Refusal<PrivateKey>(check);

  SecretBytes blob;
  if (!cryptoapi::DecodeSecret(PKCS_RSA_PRIVATE_KEY, rsa_key, blob) || blob.size() < sizeof(BLOBHEADER)) {
    return Refusal<PrivateKey>(Undecodable());
  }
  // A signature key, so that CryptSignHash finds it as the context's AT_SIGNATURE key.
  reinterpret_cast<BLOBHEADER*>(blob.data())->aiKeyAlg = CALG_RSA_SIGN;
  ImplPtr impl(new PrivateKey::Impl{std::make_unique<cryptoapi::Provider>(), {}});
  HCRYPTKEY handle = 0;
  if (!CryptImportKey(impl->provider->handle(), blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &handle)) {
    return Refusal<PrivateKey>(Undecodable());
  }
  impl->key.reset(new HCRYPTKEY(handle));

  DWORD size = 0;
  if (!CryptExportKey(handle, 0, PUBLICKEYBLOB, 0, nullptr, &size)) cryptoapi::Fail("CryptExportKey(PUBLICKEYBLOB)");
  std::vector<std::uint8_t> public_blob(size);
  if (!CryptExportKey(handle, 0, PUBLICKEYBLOB, 0, public_blob.data(), &size)) {
    cryptoapi::Fail("CryptExportKey(PUBLICKEYBLOB)");
  }
  public_blob.resize(size);
  return Loaded(std::move(impl), cryptoapi::PublicKeyInfoDer(public_blob));
}

std::vector<std::uint8_t> PrivateKeyPlatform::Sign(const PrivateKey::Impl& impl, const Sha256Digest& digest) {
  const cryptoapi::HashHandle hash = cryptoapi::DigestHash(impl.provider->handle(), digest);
  DWORD length = 0;
  if (!CryptSignHashW(*hash, AT_SIGNATURE, nullptr, 0, nullptr, &length)) cryptoapi::Fail("CryptSignHash");
  std::vector<std::uint8_t> signature(length);
  if (!CryptSignHashW(*hash, AT_SIGNATURE, nullptr, 0, signature.data(), &length)) cryptoapi::Fail("CryptSignHash");
  signature.resize(length);
  // CryptoAPI writes signatures little-endian: openssl's bytes are the reverse.
  std::reverse(signature.begin(), signature.end());
  return signature;
}

}  // namespace crypto
