// The system's text for a Win32 error code.
#pragma once

#include <string>

namespace platform::win32 {

// The system's message for error (a GetLastError code), without its line end and full stop.
std::string SystemErrorText(unsigned long error);

}  // namespace platform::win32
