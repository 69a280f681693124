// A shared region over bytes in memory: what the device's mapping gives, and
// what tests hand to the code that works on the region.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/device/shared_region.h"

namespace platform {

class MemoryRegion : public SharedRegion {
 public:
  // bytes must outlive the region.
  explicit MemoryRegion(std::span<std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Size() const override { return bytes_.size(); }
  bool Read(std::size_t offset, std::span<std::uint8_t> out) override {
    if (!Fits(offset, out.size())) {
      std::fill(out.begin(), out.end(), std::uint8_t{0});
      return false;
    }
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
  }
  bool Write(std::size_t offset, std::span<const std::uint8_t> bytes) override {
    if (!Fits(offset, bytes.size())) return false;
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
  }
  bool Lost() override { return false; }

 private:
  bool Fits(std::size_t offset, std::size_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }

  std::span<std::uint8_t> bytes_;
};

}  // namespace platform
