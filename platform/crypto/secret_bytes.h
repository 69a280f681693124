// Key material in memory we own: a buffer of fixed size that is overwritten
// with zeros before its memory is given back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace crypto {

// Overwrites size bytes at data with zeros; the compiler never drops the writes.
void WipeBytes(void* data, std::size_t size) noexcept;

// A buffer of secret bytes: never grows (so no copy is left behind by a move of
// its memory), wiped when shrunk and when destroyed.
class SecretBytes {
 public:
  SecretBytes() = default;
  // size bytes, all zero.
  explicit SecretBytes(std::size_t size);
  ~SecretBytes();
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  // The bytes.
  std::uint8_t* data() noexcept { return bytes_.get(); }
  const std::uint8_t* data() const noexcept { return bytes_.get(); }
  std::size_t size() const noexcept { return size_; }
  std::span<const std::uint8_t> bytes() const noexcept { return {bytes_.get(), size_}; }
  // Keeps the first size bytes (size at most size()); the bytes after them are wiped.
  void Shrink(std::size_t size) noexcept;

 private:
  void Wipe() noexcept;

  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
  std::size_t allocated_ = 0;
};

}  // namespace crypto
