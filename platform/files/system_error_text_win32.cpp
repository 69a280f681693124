// The system's text for a Win32 error code.
#include "platform/files/system_error_text_win32.h"

#include <windows.h>

namespace platform::win32 {

std::string SystemErrorText(unsigned long error) {
  char* text = nullptr;
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  // When asked to, FormatMessageA allocates the text itself. If it fails, the error number is put
  // in the message instead.
  std::string out = length > 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(error);
  if (text != nullptr) ::LocalFree(text);
  // Trailing line breaks, spaces and full stops are stripped, leaving the bare sentence.
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.')) {
    out.pop_back();
  }
  return out;
}

}  // namespace platform::win32
