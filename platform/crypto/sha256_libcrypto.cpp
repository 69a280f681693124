// SHA-256 through libcrypto's EVP digest interface.
#include <openssl/evp.h>

#include "platform/crypto/libcrypto_support.h"
#include "platform/crypto/sha256.h"

namespace crypto {

// Owns the EVP_MD_CTX, which keeps the running digest between Update calls.
struct Sha256::Impl {
  libcrypto::Owned<EVP_MD_CTX> context;
};

// The digest method is fetched before the context is made; a failure at either step, or at
// initialisation, goes to libcrypto::Fail.
Sha256::Sha256() : impl_(std::make_unique<Impl>()) {
  const EVP_MD* md = libcrypto::Sha256Md();
  impl_->context.reset(EVP_MD_CTX_new());
  if (!impl_->context) libcrypto::Fail("EVP_MD_CTX_new");
  if (EVP_DigestInit_ex2(impl_->context.get(), md, nullptr) != 1) {
    libcrypto::Fail("EVP_DigestInit_ex2");
  }
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&& other) noexcept = default;
Sha256& Sha256::operator=(Sha256&& other) noexcept = default;

void Sha256::Update(const void* data, std::size_t size) {
  // A zero-size update returns at once, so Update(nullptr, 0) never reaches EVP_DigestUpdate.
  if (size == 0) return;
  if (EVP_DigestUpdate(impl_->context.get(), data, size) != 1) libcrypto::Fail("EVP_DigestUpdate");
}

Sha256Digest Sha256::Final() {
  Sha256Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(impl_->context.get(), digest.data(), &length) != 1 || length != digest.size()) {
    libcrypto::Fail("EVP_DigestFinal_ex");
  }
  // Re-initialising with a null method reuses the context's SHA-256 setup, so the object starts
  // over after Final.
  if (EVP_DigestInit_ex2(impl_->context.get(), nullptr, nullptr) != 1) libcrypto::Fail("EVP_DigestInit_ex2");
  return digest;
}

}  // namespace crypto
