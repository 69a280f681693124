// The device's store of trusted public keys: the key files it holds, read as
// bytes. What the keys mean (which load, which signatures they verify) is
// decided above this seam, the same for every device that supplies them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The store reads at most this many key files, and none larger than kMaximumKeyFileBytes.
inline constexpr std::size_t kMaximumKeyFiles = 64;
inline constexpr std::uint64_t kMaximumKeyFileBytes = std::uint64_t{64} * 1024;

// One key file of the store.
struct TrustedKeyFile {
  std::string name;                 // the file's name in the store, e.g. "release.pem"
  std::vector<std::uint8_t> bytes;  // its content, when it could be read
  std::string problem;              // why it could not be read; empty when it was
};

// What the device's store of trusted keys holds.
struct TrustedKeyStore {
  // The device requires signatures: the store holds at least one key file, or is there
  // but cannot be read. Never false for a store that could not be looked at.
  bool required = false;
  std::vector<TrustedKeyFile> files;  // sorted by name (byte order), at most kMaximumKeyFiles
  std::vector<std::string> problems;  // about the store itself, one sentence each
};

// Supplies the device's trusted key files.
class DeviceKeySource {
 public:
  virtual ~DeviceKeySource() = default;
  // The store's key files as they are now.
  virtual TrustedKeyStore ReadTrustedKeys() = 0;
};

}  // namespace platform
