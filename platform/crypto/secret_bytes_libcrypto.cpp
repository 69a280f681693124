// Wiping through libcrypto, whose cleanse the optimiser cannot remove.
#include <openssl/crypto.h>

#include "platform/crypto/secret_bytes.h"

namespace crypto {

void WipeBytes(void* data, std::size_t size) noexcept { OPENSSL_cleanse(data, size); }

}  // namespace crypto
