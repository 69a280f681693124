// What the fuzz targets share: an in-memory device file system, a debug output
// that checks every line, and the check that turns a broken promise into a crash
// the fuzzer reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/debug_output.h"
#include "platform/device/device_file_system.h"
#include "tests/fuzz/fuzz_inputs.h"

namespace fuzzing {

// Aborts with the failed condition when cond is false: libFuzzer saves the input as a crash.
#define FUZZ_CHECK(cond) ::fuzzing::Check((cond), #cond, __FILE__, __LINE__)
void Check(bool condition, const char* text, const char* file, int line);

// The device's folders, as FirmLoader names them.
inline constexpr std::u16string_view kCardFolder = u"\\Storage Card\\";
inline constexpr std::u16string_view kRootFolder = u"\\";

// A device file system held in memory. A file is its declared length and the bytes at its
// start; the bytes between their end and the declared length read as zeros (a sparse file),
// so a multi-megabyte image costs only the bytes that matter. Names compare ASCII
// case-insensitively; searches return their matches sorted by name.
class MemoryDeviceFileSystem : public platform::DeviceFileSystem {
 public:
  // Adds name to folder (kCardFolder or kRootFolder); the bytes beyond length are ignored.
  // Add every file before the first Open: an open file refers to the bytes held here.
  void Add(std::u16string_view folder, std::u16string_view name, std::span<const std::uint8_t> bytes,
           std::uint64_t length);
  // Adds name with exactly these bytes.
  void Add(std::u16string_view folder, std::u16string_view name, std::span<const std::uint8_t> bytes) {
    Add(folder, name, bytes, bytes.size());
  }

  std::unique_ptr<platform::DeviceFile> Open(std::u16string_view devicePath) override;
  std::unique_ptr<platform::DeviceFileSearch> FindFirst(std::u16string_view pathPattern) override;
  std::uint32_t LastError() const override { return lastError_; }

  // Faults: every Open fails; the n-th Read or Seek call (1-based, counted over all files) fails.
  Faults faults;

 private:
  friend class MemoryDeviceFile;
  struct File {
    std::u16string folder, name;
    std::vector<std::uint8_t> bytes;
    std::uint64_t length;
  };
  std::vector<File> files_;
  std::uint32_t lastError_ = 0;
  int reads_ = 0;
  int seeks_ = 0;
};

// Checks that every line is complete (ends "\r\n") and keeps the number of lines.
class CheckedDebugOutput : public platform::DebugOutput {
 public:
  void Write(std::u16string_view line) override;
  std::size_t lineCount = 0;
};

}  // namespace fuzzing
