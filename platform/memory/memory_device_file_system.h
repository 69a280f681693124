// The device's file system held in memory: the storage card, the root and
// folders below them, each file its name, kind and bytes. For tests and fuzz
// targets that run FirmLoader without touching a disk.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/device_file_system.h"

namespace platform {

// The device's folders, as FirmLoader names them.
inline constexpr std::u16string_view kMemoryCardFolder = u"\\Storage Card\\";
inline constexpr std::u16string_view kMemoryRootFolder = u"\\";

// Last-error codes of the failures the memory device reports itself.
inline constexpr std::uint32_t kMemoryErrorAccessDenied = 5;  // a folder or unreadable file opened
inline constexpr std::uint32_t kMemoryErrorReadFault = 30;    // an injected read failure
inline constexpr std::uint32_t kMemoryErrorNegativeSeek = 131;

// Device faults a test or fuzz input injects.
struct MemoryDeviceFaults {
  bool failOpen = false;   // every Open fails as if the file were missing
  int failReadNumber = 0;  // this Read call (1-based, counted over all files) fails; 0: none
  int failSeekNumber = 0;  // this Seek call fails; 0: none
};

// Paths are split as the device splits them (the card prefix and every name compared
// ASCII case-insensitively); "." and ".." components, '/', and paths without a leading
// '\' are refused (123). Searches return matches sorted by name. A file is its declared
// length and the bytes at its start: the bytes between their end and the declared
// length read as zeros, so a multi-megabyte image costs only the bytes that matter.
class MemoryDeviceFileSystem : public DeviceFileSystem {
 public:
  enum class Kind { regular, folder, unreadable };

  // Adds name to folder ("\Storage Card\", "\" or a folder added below them, ending in '\');
  // the bytes beyond length are ignored. An open file refers to the bytes held here: add
  // every file before the first Open.
  void Add(std::u16string_view folder, std::u16string_view name, std::span<const std::uint8_t> bytes,
           std::uint64_t length, Kind kind = Kind::regular);
  // Adds name with exactly these bytes.
  void Add(std::u16string_view folder, std::u16string_view name, std::span<const std::uint8_t> bytes) {
    Add(folder, name, bytes, bytes.size());
  }
  // Adds the folder name to folder; its path for Add is folder + name + '\'.
  void AddFolder(std::u16string_view folder, std::u16string_view name) { Add(folder, name, {}, 0, Kind::folder); }

  std::unique_ptr<DeviceFile> Open(std::u16string_view devicePath) override;
  std::unique_ptr<DeviceFileSearch> FindFirst(std::u16string_view pathPattern) override;
  std::uint32_t LastError() const override { return lastError_; }

  MemoryDeviceFaults faults;

 private:
  friend class MemoryDeviceFile;
  struct File {
    std::u16string folder, name;
    std::vector<std::uint8_t> bytes;
    std::uint64_t length = 0;
    Kind kind = Kind::regular;
  };
  // True when folder (canonical, ending in '\') is the card, the root or a folder added.
  bool FolderExists(std::u16string_view folder) const;

  std::vector<File> files_;
  std::uint32_t lastError_ = 0;
  int reads_ = 0;
  int seeks_ = 0;
};

}  // namespace platform
