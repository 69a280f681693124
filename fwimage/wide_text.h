// FirmLoader's wide texts: fixed, zero-filled buffers of char16_t and a small,
// type-checked formatter for the wide printf-style formats of its messages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace firmloader {

// Length of FirmLoader's name, message and path buffers (wide characters, NUL included).
inline constexpr std::size_t kWideTextLength = 260;

// A zero-filled wide text of 260 characters (520 bytes); its text runs up to the first 0.
using WideText260 = std::array<char16_t, kWideTextLength>;

// The text held in a fixed buffer: up to its first 0, or the whole buffer when there is none.
template <std::size_t N>
std::u16string_view WideView(const std::array<char16_t, N>& buffer) {
  std::size_t n = 0;
  while (n < N && buffer[n] != 0) ++n;
  return std::u16string_view(buffer.data(), n);
}

// Fills buffer with zeros and copies text into it; false (buffer left all zero) when text
// and its terminating 0 do not fit.
template <std::size_t N>
bool SetWideText(std::array<char16_t, N>& buffer, std::u16string_view text) {
  buffer.fill(0);
  if (text.size() + 1 > N) return false;
  for (std::size_t i = 0; i < text.size(); ++i) buffer[i] = text[i];
  return true;
}

// One argument of WideFormat.
class FormatArg {
 public:
  enum class Type { wide, narrow, integer };
  FormatArg(std::u16string_view text) : type_(Type::wide), wide_(text) {}
  FormatArg(const char16_t* text) : type_(Type::wide), wide_(text) {}
  FormatArg(const std::u16string& text) : type_(Type::wide), wide_(text) {}
  FormatArg(std::string_view text) : type_(Type::narrow), narrow_(text) {}
  FormatArg(const char* text) : type_(Type::narrow), narrow_(text) {}
  FormatArg(const std::string& text) : type_(Type::narrow), narrow_(text) {}
  FormatArg(std::int32_t value) : type_(Type::integer), value_(value) {}
  FormatArg(std::uint32_t value) : type_(Type::integer), value_(static_cast<std::int32_t>(value)) {}

  Type type() const { return type_; }
  std::u16string_view wide() const { return wide_; }
  std::string_view narrow() const { return narrow_; }
  std::int32_t value() const { return value_; }

 private:
  Type type_;
  std::u16string_view wide_;
  std::string_view narrow_;
  std::int32_t value_ = 0;
};

// Formats like the platform's wide printf, for the conversions FirmLoader uses:
// %s (wide text), %S (8-bit text, each byte the character of the same value, as the ANSI
// conversion of the Latin range gives it), %d (signed 32-bit), %x (unsigned 32-bit, lower-case
// hex), an optional width with optional '0' flag (%02d, %04d) and %%.
// A conversion whose argument is missing or of the wrong type throws std::invalid_argument.
std::u16string WideFormat(std::u16string_view format, std::initializer_list<FormatArg> args);

}  // namespace firmloader
