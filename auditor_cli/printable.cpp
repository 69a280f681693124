// Texts from a release folder made safe to show on a terminal.
#include "auditor_cli/printable.h"

namespace auditor {

namespace {

std::string Escaped(const std::string& text, bool backslashes) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' && backslashes) {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHexDigits[] = "0123456789abcdef";
      out += "\\x";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string Printable(const std::string& text) { return Escaped(text, false); }

std::string PrintableBytes(const std::string& text) { return Escaped(text, true); }

}  // namespace auditor
