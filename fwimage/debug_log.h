// Writes one formatted FirmLoader debug line.
#pragma once

#include <initializer_list>
#include <string_view>

#include "fwimage/wide_text.h"
#include "platform/device/debug_output.h"

namespace firmloader {

// Formats the line with WideFormat and writes it to out.
inline void DebugLine(platform::DebugOutput& out, std::u16string_view format,
                      std::initializer_list<FormatArg> args = {}) {
  out.Write(WideFormat(format, args));
}

}  // namespace firmloader
