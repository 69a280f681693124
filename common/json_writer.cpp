#include "common/json_writer.h"

namespace common {
namespace {

void AppendUnicodeEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

}  // namespace

std::string JsonString(std::string_view text, JsonHighBytes highBytes) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || (byte >= 0x80 && highBytes == JsonHighBytes::kLatin1)) {
          AppendUnicodeEscape(out, byte);
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace common
