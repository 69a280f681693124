/*
 * Turns bytes read from files into ASCII text using two shared digit tables: upper case for 32-bit
 * words, lower case for escapes and byte dumps.
 */
#include "common/text_format.h"

namespace common {

namespace {
constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr char kLowerDigits[] = "0123456789abcdef";
}  // namespace

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.reserve(text.size() + 2);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // DEL (0x7F) lies outside the kept range, so it is escaped like the quote and backslash.
    if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\') {
      quoted += c;
    } else {
      quoted += "\\x";
      quoted += kLowerDigits[b >> 4];
      quoted += kLowerDigits[b & 0xF];
    }
  }
  quoted += '"';
  return quoted;
}

std::string Hex32(std::uint32_t value) {
  std::string text = "0x";
  // Eight nibbles from the top, shift 28 down to 0 in steps of 4, so 0x9000 keeps its leading
  // zeros as 0x00009000.
  for (int shift = 28; shift >= 0; shift -= 4) text += kUpperDigits[(value >> shift) & 0xF];
  return text;
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    text += kLowerDigits[b >> 4];
    text += kLowerDigits[b & 0xF];
  }
  return text;
}

}  // namespace common
