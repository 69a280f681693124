#include "fwimage/wide_text.h"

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

std::u16string Decimal(std::int32_t value) {
  std::u16string digits;
  // Work on the magnitude as 64-bit so INT32_MIN is safe.
  std::int64_t v = value;
  const bool negative = v < 0;
  if (negative) v = -v;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v != 0);
  if (negative) digits.insert(digits.begin(), u'-');
  return digits;
}

// Each byte of an 8-bit text as the wide character of the same value (the ANSI conversion
// of the Latin range).
std::u16string Widen(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

std::u16string Hex(std::uint32_t value) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), u"0123456789abcdef"[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return digits;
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
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') {
      out += format[i];
      continue;
    }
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
        AppendPadded(out, Decimal(take(FormatArg::Type::integer).value()), width, zeroPad);
        break;
      case u'x':
        AppendPadded(out, Hex(static_cast<std::uint32_t>(take(FormatArg::Type::integer).value())), width, zeroPad);
        break;
      default:
        throw std::invalid_argument("WideFormat: unsupported conversion");
    }
  }
  if (next != args.end()) throw std::invalid_argument("WideFormat: too many arguments");
  return out;
}

}  // namespace firmloader
