#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/device/device_file_system.h"
#include "platform/device/device_name_match.h"
#include "platform/device/device_path.h"

namespace fuzzing {
namespace {

// Seek failure the device reports for a negative distance.
constexpr std::uint32_t kErrorNegativeSeek = 131;
// Read failure of an injected fault.
constexpr std::uint32_t kErrorReadFault = 30;

// Splits a device path after its last backslash: folder (with the backslash) and name.
void SplitPath(std::u16string_view path, std::u16string_view& folder, std::u16string_view& name) {
  const std::size_t cut = path.rfind(u'\\');
  folder = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(0, cut + 1);
  name = cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

class MemoryDeviceFile : public platform::DeviceFile {
 public:
  MemoryDeviceFile(MemoryDeviceFileSystem& owner, const MemoryDeviceFileSystem::File& file)
      : owner_(owner), file_(file) {}

  bool Seek(std::uint32_t position) override {
    if (++owner_.seeks_ == owner_.faults.failSeekNumber || position >= 0x80000000u) {
      owner_.lastError_ = kErrorNegativeSeek;
      return false;
    }
    position_ = position;
    return true;
  }

  bool Read(void* buffer, std::uint32_t count, std::uint32_t& bytesRead) override {
    bytesRead = 0;
    if (++owner_.reads_ == owner_.faults.failReadNumber) {
      owner_.lastError_ = kErrorReadFault;
      return false;
    }
    const std::uint64_t available = position_ < file_.length ? file_.length - position_ : 0;
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, available));
    auto* out = static_cast<std::uint8_t*>(buffer);
    // Held bytes first, then the zeros of the sparse remainder.
    const std::uint64_t held = position_ < file_.bytes.size() ? file_.bytes.size() - position_ : 0;
    const auto copied = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, held));
    if (copied > 0) std::memcpy(out, file_.bytes.data() + position_, copied);
    std::memset(out + copied, 0, n - copied);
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

void Check(bool condition, const char* text, const char* file, int line) {
  if (condition) return;
  (void)std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, text);
  std::abort();
}

void MemoryDeviceFileSystem::Add(std::u16string_view folder, std::u16string_view name,
                                 std::span<const std::uint8_t> bytes, std::uint64_t length) {
  const auto held = bytes.first(static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), length)));
  files_.push_back(File{std::u16string(folder), std::u16string(name), {held.begin(), held.end()}, length});
}

std::unique_ptr<platform::DeviceFile> MemoryDeviceFileSystem::Open(std::u16string_view devicePath) {
  std::u16string_view folder, name;
  SplitPath(devicePath, folder, name);
  if (!faults.failOpen) {
    for (const File& file : files_) {
      if (platform::EqualsIgnoreAsciiCase(file.folder, folder) && platform::EqualsIgnoreAsciiCase(file.name, name)) {
        return std::make_unique<MemoryDeviceFile>(*this, file);
      }
    }
  }
  lastError_ = platform::kErrorFileNotFound;
  return nullptr;
}

std::unique_ptr<platform::DeviceFileSearch> MemoryDeviceFileSystem::FindFirst(std::u16string_view pathPattern) {
  std::u16string_view folder, pattern;
  SplitPath(pathPattern, folder, pattern);
  if (!platform::EqualsIgnoreAsciiCase(folder, kCardFolder) && folder != kRootFolder) {
    lastError_ = platform::kErrorPathNotFound;
    return nullptr;
  }
  std::vector<std::u16string> names;
  for (const File& file : files_) {
    if (platform::EqualsIgnoreAsciiCase(file.folder, folder) && platform::DeviceNameMatches(pattern, file.name)) {
      names.push_back(file.name);
    }
  }
  return platform::SearchOverMatches(std::move(names), lastError_);
}

void CheckedDebugOutput::Write(std::u16string_view line) {
  FUZZ_CHECK(line.size() >= 2 && line.substr(line.size() - 2) == u"\r\n");
  ++lineCount;
}

}  // namespace fuzzing
