#include "fwimage/wide_text.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace firmloader {
namespace {

void AppendPadded(std::u16string& out, std::u16string_view text, std::size_t width, bool zeroPad) {
  if (text.size() < width) {
    const std::size_t pad = width - text.size();
    if (zeroPad && !text.empty() && text[0] == u'-') {
      out += u'-';
      out.append(pad, u'0');
      out.append(text.substr(1));
      return;
    }
    out.append(pad, zeroPad ? u'0' : u' ');
  }
  out.append(text);
}

// The digits of value in base (10 or 16, lower-case), with a '-' before a negative decimal.
// They are built from the end of a small buffer: no allocation, no insertion at the front.
void AppendNumber(std::u16string& out, std::int64_t value, unsigned base, std::size_t width, bool zeroPad) {
  char16_t buffer[24];
  char16_t* const end = buffer + std::size(buffer);
  char16_t* first = end;
  const bool negative = value < 0;
  std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
  do {
    *--first = u"0123456789abcdef"[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  if (negative) *--first = u'-';
  AppendPadded(out, std::u16string_view(first, static_cast<std::size_t>(end - first)), width, zeroPad);
}

// Each byte of an 8-bit text as the wide character of the same value (the ANSI conversion
// of the Latin range).
std::u16string Widen(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

}  // namespace

std::u16string WideFormat(std::u16string_view format, std::initializer_list<FormatArg> args) {
  std::u16string out;
  const FormatArg* next = args.begin();
  auto take = [&](FormatArg::Type type) -> const FormatArg& {
    if (next == args.end()) throw std::invalid_argument("WideFormat: missing argument");
    if (next->type() != type) throw std::invalid_argument("WideFormat: argument of the wrong type");
    return *next++;
  };
  out.reserve(format.size() + 32);
  for (std::size_t i = 0; i < format.size(); ++i) {
    // The literal text up to the next conversion, appended whole.
    const std::size_t percent = std::min(format.find(u'%', i), format.size());
    out.append(format.substr(i, percent - i));
    i = percent;
    if (i == format.size()) break;
    if (++i >= format.size()) throw std::invalid_argument("WideFormat: format ends in '%'");
    if (format[i] == u'%') {
      out += u'%';
      continue;
    }
    bool zeroPad = false;
    if (format[i] == u'0') {
      zeroPad = true;
      ++i;
    }
    std::size_t width = 0;
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
      width = width * 10 + static_cast<std::size_t>(format[i] - u'0');
      ++i;
    }
    if (i >= format.size()) throw std::invalid_argument("WideFormat: incomplete conversion");
    switch (format[i]) {
      case u's':
        AppendPadded(out, take(FormatArg::Type::wide).wide(), width, false);
        break;
      case u'S':
        AppendPadded(out, Widen(take(FormatArg::Type::narrow).narrow()), width, false);
        break;
      case u'd':
        AppendNumber(out, take(FormatArg::Type::integer).value(), 10, width, zeroPad);
        break;
      case u'x':
        AppendNumber(out, static_cast<std::uint32_t>(take(FormatArg::Type::integer).value()), 16, width, zeroPad);
        break;
      default:
        throw std::invalid_argument("WideFormat: unsupported conversion");
    }
  }
  if (next != args.end()) throw std::invalid_argument("WideFormat: too many arguments");
  return out;
}

}  // namespace firmloader
