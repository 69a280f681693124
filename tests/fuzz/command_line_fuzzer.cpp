// Arbitrary command lines (the input's bytes as UTF-16LE units, up to three
// tokens' worth) through FirmLoader's command-line reader, over a package-name
// field that already holds text.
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

namespace {

// Units of command line read from an input: room for three tokens too long to keep and the
// blanks between them. Every path of the reader lies within it; longer lines only cost time.
constexpr std::size_t kMaxUnits = 3 * firmloader::kCommandTokenSize + 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, std::min(size, 2 * kMaxUnits));
  std::u16string commandLine(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < commandLine.size(); ++i) {
    commandLine[i] = static_cast<char16_t>(common::ReadLe16(bytes, 2 * i).value_or(0));
  }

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
