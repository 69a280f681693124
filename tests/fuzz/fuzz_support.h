// What the fuzz targets share: a debug output that checks every line, and the
// check that turns a broken promise into a crash the fuzzer reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/debug_output.h"
#include "platform/memory/memory_device_file_system.h"
#include "tests/fuzz/fuzz_inputs.h"

namespace fuzzing {

// Aborts with the failed condition when cond is false: libFuzzer saves the input as a crash.
#define FUZZ_CHECK(cond) ::fuzzing::Check((cond), #cond, __FILE__, __LINE__)
void Check(bool condition, const char* text, const char* file, int line);

// The device's folders, as FirmLoader names them, and the device file system in memory.
inline constexpr std::u16string_view kCardFolder = platform::kMemoryCardFolder;
inline constexpr std::u16string_view kRootFolder = platform::kMemoryRootFolder;
using MemoryDeviceFileSystem = platform::MemoryDeviceFileSystem;

// Checks that every line is complete (ends "\r\n") and keeps the number of lines.
class CheckedDebugOutput : public platform::DebugOutput {
 public:
  void Write(std::u16string_view line) override;
  std::size_t lineCount = 0;
};

}  // namespace fuzzing
