// JSON text for the command-line programs' machine-readable output.
#pragma once

#include <string>
#include <string_view>

namespace common {

// How a JSON string writes the bytes of its text from 0x80 up.
enum class JsonHighBytes {
  kLatin1,         // each is a Latin-1 character written as \u00XX, so the result is plain ASCII
  kUtf8,           // copied unchanged: the text is UTF-8
  kUtf8OrEscaped,  // valid UTF-8 sequences copied unchanged, every other such byte written as \u00XX
};

// text as a JSON string literal, quotes included; quotes, backslashes and
// control characters are escaped, bytes from 0x80 up as highBytes says.
std::string JsonString(std::string_view text, JsonHighBytes highBytes);

// "true" or "false".
inline const char* JsonBool(bool value) { return value ? "true" : "false"; }

}  // namespace common
