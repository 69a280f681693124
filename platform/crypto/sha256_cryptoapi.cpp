// SHA-256 through CryptoAPI: a CALG_SHA_256 hash of the shared PROV_RSA_AES context.
#include <algorithm>

#include "platform/crypto/cryptoapi_support.h"
#include "platform/crypto/sha256.h"

namespace crypto {

struct Sha256::Impl {
  std::shared_ptr<const cryptoapi::Provider> provider = cryptoapi::SharedProvider();
  cryptoapi::HashHandle hash;

  void Start() {
    HCRYPTHASH handle = 0;
    if (!CryptCreateHash(provider->handle(), CALG_SHA_256, 0, 0, &handle)) {
      cryptoapi::Fail("CryptCreateHash(CALG_SHA_256)");
    }
    hash.reset(new HCRYPTHASH(handle));
  }
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) { impl_->Start(); }

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&& other) noexcept = default;
Sha256& Sha256::operator=(Sha256&& other) noexcept = default;

void Sha256::Update(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const BYTE*>(data);
  while (size > 0) {
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!CryptHashData(*impl_->hash, bytes, piece, 0)) cryptoapi::Fail("CryptHashData");
    bytes += piece;
    size -= piece;
  }
}

Sha256Digest Sha256::Final() {
  Sha256Digest digest{};
  DWORD length = digest.size();
  if (!CryptGetHashParam(*impl_->hash, HP_HASHVAL, digest.data(), &length, 0) || length != digest.size()) {
    cryptoapi::Fail("CryptGetHashParam(HP_HASHVAL)");
  }
  impl_->Start();  // a finished hash takes no more data: the next digest needs a new one
  return digest;
}

}  // namespace crypto
