// A block of physical memory as the device services map it: every read and
// write reaches the memory when it is made, and touches only the bytes named.
// Memory that stops being usable during the run (a stand-in whose backing was
// removed, say) makes the access fail instead of raising a signal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

class SharedRegion {
 public:
  virtual ~SharedRegion() = default;

  // The region's length in bytes.
  virtual std::size_t Size() const = 0;

  // Copies the bytes at offset, as the region holds them now, into out; false (out
  // zero-filled) when they lie outside the region or the region cannot be read.
  virtual bool Read(std::size_t offset, std::span<std::uint8_t> out) = 0;

  // Writes bytes at offset into the region now, and nothing else; false when they lie
  // outside the region or the region cannot be written.
  virtual bool Write(std::size_t offset, std::span<const std::uint8_t> bytes) = 0;

  // True when the region cannot be used any more: a read or write of it failed, or the
  // memory behind it is found gone when asked; it stays so for the rest of the run.
  virtual bool Lost() = 0;
};

}  // namespace platform
