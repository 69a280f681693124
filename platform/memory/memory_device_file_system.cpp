/*
 * Serves the in-memory device. Open and FindFirst split a device path and use FolderOf to rebuild
 * its folder in the canonical form. They then compare names and folders ASCII case-insensitively
 * against the list of added files. An opened MemoryDeviceFile keeps a reference to its File record
 * and reads from its own position. It also keeps a reference to its owner, which holds the shared
 * last error and the read and seek counters that trigger injected faults.
 */
#include "platform/memory/memory_device_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/device/device_name_match.h"
#include "platform/device/device_path.h"

namespace platform {
namespace {

// The folder a split path leads to, as the device names it: "\Storage Card\A\" or "\A\",
// and the last component (the name) kept apart when withName.
std::u16string FolderOf(const DevicePathParts& parts, std::size_t components) {
  // The card or root prefix comes first, then each of the first components names followed by '\'.
  // On the card, components A and B with components=1 give "\Storage Card\A\".
  std::u16string folder(parts.onCard ? kMemoryCardFolder : kMemoryRootFolder);
  for (std::size_t i = 0; i < components; ++i) {
    folder += parts.components[i];
    folder += u'\\';
  }
  return folder;
}

}  // namespace

class MemoryDeviceFile : public DeviceFile {
 public:
  MemoryDeviceFile(MemoryDeviceFileSystem& owner, const MemoryDeviceFileSystem::File& file)
      : owner_(owner), file_(file) {}

  bool Seek(std::uint32_t position) override {
    // The counter rises on every Seek of every file from this owner, so failSeekNumber picks out
    // one call across all of them. Because counting starts at 1, a setting of 0 never matches.
    // Positions of 2^31 or more would be negative as a signed 32-bit value, so they are refused.
    if (++owner_.seeks_ == owner_.faults.failSeekNumber || position >= 0x80000000u) {
      owner_.lastError_ = kMemoryErrorNegativeSeek;
      return false;
    }
    position_ = position;
    return true;
  }

  bool Read(void* buffer, std::uint32_t count, std::uint32_t& bytesRead) override {
    bytesRead = 0;
    if (++owner_.reads_ == owner_.faults.failReadNumber) {
      owner_.lastError_ = kMemoryErrorReadFault;
      return false;
    }
    // Reads stop at the declared length, not at the held bytes. For example, at position 4 of a
    // length-6 file, a request for 8 bytes gives n=2.
    const std::uint64_t available = position_ < file_.length ? file_.length - position_ : 0;
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, available));
    auto* out = static_cast<std::uint8_t*>(buffer);
    // Held bytes first, then the zeros of the sparse remainder.
    const std::uint64_t held = position_ < file_.bytes.size() ? file_.bytes.size() - position_ : 0;
    // With 3 held bytes, position 0 and n=6, copied is 3 from the bytes, and the other 3 bytes are
    // zeros.
    const auto copied = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, held));
    if (copied > 0) std::memcpy(out, file_.bytes.data() + position_, copied);
    if (n > copied) std::memset(out + copied, 0, n - copied);
    position_ += n;
    bytesRead = n;
    return true;
  }

  std::uint64_t Length() override { return file_.length; }

 private:
  MemoryDeviceFileSystem& owner_;
  const MemoryDeviceFileSystem::File& file_;
  std::uint64_t position_ = 0;
};

void MemoryDeviceFileSystem::Add(std::u16string_view folder, std::u16string_view name,
                                 std::span<const std::uint8_t> bytes, std::uint64_t length, Kind kind) {
  // Bytes beyond length are dropped, so the held bytes never exceed length. With 3 bytes and a
  // length of 2, only 2 are kept.
  const auto held = bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), length)));
  files_.push_back(File{std::u16string(folder), std::u16string(name), {held.begin(), held.end()}, length, kind});
}

bool MemoryDeviceFileSystem::FolderExists(std::u16string_view folder) const {
  // The card is matched case-insensitively and the root exactly. Any other folder must be an entry
  // added as a folder whose folder, name and '\' together equal it. The size test rejects most
  // entries before that string is built.
  if (EqualsIgnoreAsciiCase(folder, kMemoryCardFolder) || folder == kMemoryRootFolder) return true;
  return std::any_of(files_.begin(), files_.end(), [&](const File& file) {
    return file.kind == Kind::folder && file.folder.size() + file.name.size() + 1 == folder.size() &&
           EqualsIgnoreAsciiCase(file.folder + file.name + u'\\', folder);
  });
}

std::unique_ptr<DeviceFile> MemoryDeviceFileSystem::Open(std::u16string_view devicePath) {
  DevicePathParts parts;
  // A path with no components names no file, so it is refused like a malformed one.
  if (!SplitDevicePath(devicePath, u"/", parts) || parts.components.empty()) {
    lastError_ = kErrorInvalidName;
    return nullptr;
  }
  const std::u16string folder = FolderOf(parts, parts.components.size() - 1);
  const std::u16string_view name = parts.components.back();
  if (!faults.failOpen) {
    for (const File& file : files_) {
      // The name first: it tells most files apart at its first character, the folder seldom does.
      if (!EqualsIgnoreAsciiCase(file.name, name) || !EqualsIgnoreAsciiCase(file.folder, folder)) continue;
      // The first matching entry decides, whatever its kind. Any later entry with the same folder
      // and name is never reached.
      if (file.kind != Kind::regular) {
        lastError_ = kMemoryErrorAccessDenied;  // the device opens files only, and readable ones
        return nullptr;
      }
      // The new file refers to this File inside files_, and to *this for the shared counters and
      // last error.
      return std::make_unique<MemoryDeviceFile>(*this, file);
    }
  }
  lastError_ = kErrorFileNotFound;
  return nullptr;
}

std::unique_ptr<DeviceFileSearch> MemoryDeviceFileSystem::FindFirst(std::u16string_view pathPattern) {
  std::u16string_view folderPath, pattern;
  DevicePathParts parts;
  if (!SplitSearchPath(pathPattern, folderPath, pattern) || !SplitDevicePath(folderPath, u"/", parts)) {
    lastError_ = kErrorInvalidName;
    return nullptr;
  }
  // Here every component forms the folder, unlike in Open, because the pattern has already been
  // split off as the last part.
  const std::u16string folder = FolderOf(parts, parts.components.size());
  if (!FolderExists(folder)) {
    lastError_ = kErrorPathNotFound;
    return nullptr;
  }
  std::vector<std::u16string> names;
  for (const File& file : files_) {
    // The name first, as in Open: most names differ from the pattern at their first character.
    if (!pattern.empty() && DeviceNameMatches(pattern, file.name) && EqualsIgnoreAsciiCase(file.folder, folder)) {
      names.push_back(file.name);
    }
  }
  return SearchOverMatches(std::move(names), lastError_);
}

}  // namespace platform
