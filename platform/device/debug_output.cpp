/*
 * Converts debug text between UTF-16 and UTF-8. ToUtf8 copies runs of ASCII units a byte each and
 * encodes every other code point in two to four bytes, turning unpaired surrogates into U+FFFD.
 * FromUtf8 decodes strictly and assigns its output only once the whole text has decoded, so a
 * refused text leaves the caller's string as it was.
 */
#include "platform/device/debug_output.h"

#include <algorithm>
#include <iterator>

namespace platform {

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  // The reservation is exact for pure ASCII; longer encodings make the string grow.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A run of ASCII characters is copied as it is, a byte each.
    std::size_t ascii = i;
    while (ascii < text.size() && text.data()[ascii] < 0x80) ++ascii;
    if (ascii > i) {
      const std::size_t start = out.size();
      out.resize(start + (ascii - i));
      std::copy(text.data() + i, text.data() + ascii, out.data() + start);
      i = ascii;
      // Without this break, text[i] would be read past the end after a trailing ASCII run.
      if (i == text.size()) break;
    }
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      // Skips the low surrogate just consumed; the loop's ++i then moves past the pair.
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // unpaired surrogate
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool FromUtf8(std::string_view text, std::u16string& out) {
  // The lead bytes of sequences of 1 to 4 bytes (their index is the number of bytes that
  // follow): the bits that mark them and the smallest value each length may carry.
  struct Lead {
    unsigned char mask, marker;
    char32_t minimum;
  };
  // Example: lead 0xC3 fails index 0 (0xC3 & 0x80 is not 0), but 0xC3 & 0xE0 is 0xC0, so one byte
  // follows; continuation bytes and 0xF8 and above match no entry.
  static constexpr Lead kLeads[] = {{0x80, 0x00, 0}, {0xE0, 0xC0, 0x80}, {0xF0, 0xE0, 0x800}, {0xF8, 0xF0, 0x10000}};

  std::u16string result;
  result.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    while (extra < std::size(kLeads) && (b0 & kLeads[extra].mask) != kLeads[extra].marker) ++extra;
    if (extra == std::size(kLeads)) return false;
    const char32_t minimum = kLeads[extra].minimum;
    char32_t c = b0 & static_cast<unsigned char>(~kLeads[extra].mask);
    if (i + extra >= text.size()) return false;  // sequence cut off
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      c = (c << 6) | (b & 0x3F);
    }
    // The minimum refuses overlong forms, e.g. C0 AF gives 0x2F, below 0x80; encoded surrogates
    // such as ED A0 80 and values above U+10FFFF are refused too.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c >= 0x10000) {
      c -= 0x10000;
      result += static_cast<char16_t>(0xD800 + (c >> 10));
      result += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      result += static_cast<char16_t>(c);
    }
    i += extra + 1;
  }
  out = std::move(result);
  return true;
}

}  // namespace platform
