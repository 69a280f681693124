// The command-line reader.
#include "updater/command_line.h"

#include <algorithm>
#include <array>
#include <span>

#include "fwimage/firmloader_state.h"
#include "fwimage/wide_text.h"

namespace firmloader {

std::uint32_t ReadCommandLine(std::u16string_view commandLine, const PlatformSharedArgs& sharedArgs,
                              platform::DebugOutput& debug) {
  // The platform's text ends at its terminating NUL.
  const std::size_t end = std::min(commandLine.find(u'\0'), commandLine.size());
  std::uint32_t options = 0;
  std::size_t pos = 0;
  while (pos < end) {
    // Collect one token up to a blank or the end; the blank is stepped over.
    const std::size_t start = pos;
    while (pos < end && commandLine[pos] != u' ') ++pos;
    const std::size_t length = pos - start;
    const std::u16string_view token = commandLine.substr(start, length);
    if (pos < end) ++pos;

    if (length > kCommandTokenSize - 1) {
      debug.Write(WideFormat(u"[FirmLoader] |%d| Command-line token of %d characters is too long, ignored\r\n",
                             {std::int32_t{__LINE__}, static_cast<std::int32_t>(length)}));
      continue;
    }
    // The token holds the low 8 bits of each unit and reads as an 8-bit text up
    // to its first NUL (a unit such as U+0100 ends it early).
    std::array<std::uint8_t, kCommandTokenSize> text{};
    std::size_t textLength = 0;
    while (textLength < length && (token[textLength] & 0xFF) != 0) {
      text[textLength] = static_cast<std::uint8_t>(token[textLength] & 0xFF);
      ++textLength;
    }

    if (textLength == 0) break;  // a blank at the start or two blanks in a row end the line
    if (text[0] == '-') {
      if (text[1] == 'q' || text[1] == 'Q') options |= OPTION_QUIET;
      continue;
    }
    sharedArgs.WritePfuFileName(std::span<const std::uint8_t>(text).first(textLength + 1));
  }
  return options;
}

}  // namespace firmloader
