// FirmLoader's command-line reader: the quiet option and the package name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/device/debug_output.h"
#include "updater/platform_shared_args.h"

namespace firmloader {

// Room of the token buffer and of pfuFileName: 259 characters and a NUL.
inline constexpr std::size_t kCommandTokenSize = 260;
static_assert(kCommandTokenSize == shared_args_layout::kPfuFileNameSize);

// Reads the command line as the platform hands it (without the program's own
// name; it ends at the text's end or at its first NUL). Tokens are separated
// by single blanks and each UTF-16 unit is kept as its low 8 bits. An empty
// token (a leading blank, or two blanks in a row) ends the reading. A token
// "-" followed by 'q' or 'Q' selects quiet mode; other "-" tokens are ignored;
// any other token is copied with its NUL over the start of pfuFileName (one
// write of the region each), so the last one wins. A token longer than 259
// characters is ignored with a debug line. Returns the option bits (OPTION_QUIET).
std::uint32_t ReadCommandLine(std::u16string_view commandLine, const PlatformSharedArgs& sharedArgs,
                              platform::DebugOutput& debug);

}  // namespace firmloader
