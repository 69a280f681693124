// Arbitrary command lines (the input's bytes as UTF-16LE units) through
// FirmLoader's command-line reader, over a package-name field that already
// holds text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/le_bytes.h"
#include "fwimage/firmloader_state.h"
#include "platform/device/memory_region.h"
#include "tests/fuzz/fuzz_support.h"
#include "updater/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string commandLine;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    commandLine.push_back(static_cast<char16_t>(common::ReadLe16(std::span(data, size), i).value_or(0)));

  // The region's field holds what an earlier run left: no NUL anywhere.
  std::vector<std::uint8_t> region(firmloader::kPlatformSharedArgsSize, 'x');
  platform::MemoryRegion memory(region);
  fuzzing::CheckedDebugOutput debug;
  const std::uint32_t options = firmloader::ReadCommandLine(commandLine, firmloader::PlatformSharedArgs(memory), debug);
  const std::span<const std::uint8_t> pfuFileName = std::span<const std::uint8_t>(region).subspan(
      firmloader::shared_args_layout::kPfuFileName, firmloader::kCommandTokenSize);

  FUZZ_CHECK((options & ~firmloader::OPTION_QUIET) == 0);
  // Nothing outside the field is written.
  FUZZ_CHECK(std::all_of(region.begin(), region.begin() + firmloader::shared_args_layout::kPfuFileName,
                         [](std::uint8_t b) { return b == 'x'; }));
  FUZZ_CHECK(std::all_of(region.begin() + firmloader::shared_args_layout::kUpdateFlags, region.end(),
                         [](std::uint8_t b) { return b == 'x'; }));
  // A name written into the field is NUL-terminated inside it, not empty and not an option.
  const auto nul = std::find(pfuFileName.begin(), pfuFileName.end(), 0);
  if (nul != pfuFileName.end()) {
    FUZZ_CHECK(nul != pfuFileName.begin() && pfuFileName[0] != '-');
  } else {
    FUZZ_CHECK(std::all_of(pfuFileName.begin(), pfuFileName.end(), [](std::uint8_t b) { return b == 'x'; }));
  }
  return 0;
}
