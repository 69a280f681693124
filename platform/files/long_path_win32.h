// Paths longer than the ANSI calls take: the Win32 layer reaches them through
// the wide calls with extended-length ("\\?\") paths.
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// The longest path the ANSI file calls accept, without its terminating zero.
constexpr std::size_t kMaxAnsiPathLength = 259;

// True when path is too long for the ANSI file calls.
inline bool NeedsWideCalls(std::string_view path) { return path.size() > kMaxAnsiPathLength; }

// The wide form of an 8-bit text in the ANSI code page.
std::wstring WideFromAnsi(std::string_view text);

// The 8-bit (ANSI code page) form of a wide text.
std::string AnsiFromWide(std::wstring_view text);

// The extended-length wide form of path ("\\?\C:\..." or "\\?\UNC\server\..."),
// made absolute and normalised first, as the prefix turns normalisation off;
// empty when it cannot be formed.
std::wstring ExtendedLengthPath(std::string_view path);

}  // namespace platform::win32
