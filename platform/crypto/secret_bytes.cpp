/*
 * size_ is what callers see and allocated_ is the whole buffer, so Shrink wipes only the dropped
 * tail while Wipe clears the full allocation, on destruction and before a move assignment takes
 * another buffer.
 */
#include "platform/crypto/secret_bytes.h"

#include <utility>

namespace crypto {

SecretBytes::SecretBytes(std::size_t size)
    : bytes_(std::make_unique<std::uint8_t[]>(size)), size_(size), allocated_(size) {}

SecretBytes::~SecretBytes() { Wipe(); }

// The source is left with no buffer and zero sizes, so its destructor wipes nothing.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : bytes_(std::move(other.bytes_)),
      size_(std::exchange(other.size_, 0)),
      allocated_(std::exchange(other.allocated_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    Wipe();
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    allocated_ = std::exchange(other.allocated_, 0);
  }
  return *this;
}

void SecretBytes::Shrink(std::size_t size) noexcept {
  if (size >= size_) return;
  WipeBytes(bytes_.get() + size, size_ - size);
  size_ = size;
}

void SecretBytes::Wipe() noexcept {
  if (bytes_) WipeBytes(bytes_.get(), allocated_);
}

}  // namespace crypto
