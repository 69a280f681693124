// The read-ahead block both file classes serve small reads from: one OS read
// fills it, and the engine's 1 KiB reads are then copies out of it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace platform {

class ReadAheadBlock {
 public:
  // One OS read fills this much; a call per kilobyte would cost about as much as hashing it.
  static constexpr std::size_t kBytes = std::size_t{256} * 1024;

  // Reads up to count bytes into buffer; 0 at the end of the file. fill(dest, size)
  // is one OS read of up to size bytes, returning the bytes read or throwing.
  template <class Fill>
  std::uint32_t Read(void* buffer, std::uint32_t count, Fill&& fill) {
    if (count == 0) return 0;
    if (begin_ == end_) {
      // Large requests go straight to the OS; small ones through the block.
      if (count >= kBytes) return static_cast<std::uint32_t>(fill(buffer, std::size_t{count}));
      if (!block_) block_ = std::make_unique_for_overwrite<std::byte[]>(kBytes);
      begin_ = 0;
      end_ = fill(block_.get(), kBytes);
      if (end_ == 0) return 0;
    }
    const std::size_t n = std::min<std::size_t>(count, end_ - begin_);
    std::memcpy(buffer, block_.get() + begin_, n);
    begin_ += n;
    return static_cast<std::uint32_t>(n);
  }

 private:
  std::unique_ptr<std::byte[]> block_;  // allocated on the first small read
  std::size_t begin_ = 0;               // next unread byte in the block
  std::size_t end_ = 0;                 // bytes valid in the block
};

}  // namespace platform
