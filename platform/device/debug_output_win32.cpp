/*
 * Sends each debug line to OutputDebugStringW, copied into a null-terminated wide string.
 */
#include <windows.h>

#include <string>

#include "platform/device/debug_output.h"

namespace platform {

void Win32DebugOutput::Write(std::u16string_view line) {
  const std::wstring text(line.begin(), line.end());
  OutputDebugStringW(text.c_str());
}

}  // namespace platform
