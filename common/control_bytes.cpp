/*
 * Copies text byte by byte, replacing each control byte with a hex escape, optionally escaping CR
 * and LF, and optionally doubling backslashes. Bytes from 0x80 up pass unchanged.
 */
#include "common/control_bytes.h"

namespace common {

std::string EscapeControlBytes(std::string_view text, LineEnds lineEnds, bool doubleBackslashes) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  const bool escapeLineEnds = lineEnds == LineEnds::kEscaped;
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool lineEnd = c == '\r' || c == '\n';
    // Backslashes are checked first, so a doubled one can never be taken for the start of an
    // escape written below.
    if (c == '\\' && doubleBackslashes) {
      out += "\\\\";
    } else if (lineEnd && escapeLineEnds) {
      out += c == '\r' ? "\\r" : "\\n";
    } else if ((byte < 0x20 && !lineEnd) || byte == 0x7F) {
      out += "\\x";
      // For example, ESC (0x1b) gives 1 and b, written as \x1b.
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace common
