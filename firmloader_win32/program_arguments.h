// The command line a desktop Windows process receives holds the program's own
// name first; FirmLoader's device hands over only what follows it.
#pragma once

#include <string_view>

namespace firmloader {

// The part of a desktop command line (GetCommandLineW) after the program's name and the
// one blank or tab that separates them, kept exactly as it is: further blanks belong to
// FirmLoader's own command line, where a leading blank ends the reading. The name is
// quoted ("...") or runs to the first blank or tab. An unclosed quote takes the whole line.
std::u16string_view ProgramArguments(std::u16string_view commandLine);

}  // namespace firmloader
