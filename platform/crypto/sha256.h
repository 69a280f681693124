// SHA-256 from the platform's cryptography: libcrypto on Linux, CryptoAPI on
// Windows. Cheap enough to run beside our MD5 over every chunk of a file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace crypto {

inline constexpr std::size_t kSha256Bytes = 32;
using Sha256Digest = std::array<std::uint8_t, kSha256Bytes>;

// An incremental SHA-256 digest. Update does no allocation. One object is for one
// thread at a time; separate objects may run on separate threads at once. An object
// moved from may only be destroyed or assigned to.
class Sha256 {
 public:
  // A fresh digest; throws CryptoError when the platform offers no SHA-256.
  Sha256();
  ~Sha256();
  Sha256(Sha256&& other) noexcept;
  Sha256& operator=(Sha256&& other) noexcept;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // Feeds size bytes at data (any size, 0 included). Throws CryptoError when the platform fails.
  void Update(const void* data, std::size_t size);
  // Feeds bytes.
  void Update(std::span<const std::uint8_t> bytes) { Update(bytes.data(), bytes.size()); }
  // The digest of everything fed since construction or the last Final; the object then starts over.
  Sha256Digest Final();

  // The digest of bytes in one call.
  static Sha256Digest Of(std::span<const std::uint8_t> bytes);
  // The digest of the bytes of text.
  static Sha256Digest Of(std::string_view text);

 private:
  struct Impl;  // the platform's hash object
  std::unique_ptr<Impl> impl_;
};

// digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const Sha256Digest& digest);

}  // namespace crypto
