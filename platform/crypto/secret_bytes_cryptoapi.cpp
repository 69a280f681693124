// Wiping through Windows' SecureZeroMemory, whose writes the optimiser keeps.
#include <windows.h>

#include "platform/crypto/secret_bytes.h"

namespace crypto {

void WipeBytes(void* data, std::size_t size) noexcept { SecureZeroMemory(data, size); }

}  // namespace crypto
