#include "tools/fwimage/cli_arguments.h"

#include <algorithm>

namespace fwtool {

std::uint64_t ParseNumber(const std::string& option, const std::string& text, std::uint64_t max) {
  std::size_t used = 0;
  std::uint64_t value = 0;
  try {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (text.empty() || text[0] == '-' || text[0] == '+') throw std::invalid_argument("sign");
    value = std::stoull(hex ? text.substr(2) : text, &used, hex ? 16 : 10);
    if (hex) used += 2;
  } catch (const std::exception&) {
    throw UsageError(option + ": not a number: '" + text + "'");
  }
  if (used != text.size()) throw UsageError(option + ": not a number: '" + text + "'");
  if (value > max) throw UsageError(option + ": value too large: " + text);
  return value;
}

std::int32_t ParseSigned(const std::string& option, const std::string& text) {
  if (!text.empty() && text[0] == '-') {
    const std::uint64_t magnitude = ParseNumber(option, text.substr(1), 0x80000000u);
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  }
  return static_cast<std::int32_t>(ParseNumber(option, text, 0xFFFFFFFFu));  // 32-bit pattern
}

// Y-M-D into three fields.
void ParseDate(const std::string& option, const std::string& text, std::int32_t& year, std::uint32_t& month,
               std::int32_t& day) {
  const auto a = text.find('-');
  const auto b = a == std::string::npos ? std::string::npos : text.find('-', a + 1);
  if (a == std::string::npos || b == std::string::npos) throw UsageError(option + ": expected Y-M-D: '" + text + "'");
  year = ParseSigned(option, text.substr(0, a));
  month = static_cast<std::uint32_t>(ParseNumber(option, text.substr(a + 1, b - a - 1), 0xFFFFFFFFu));
  day = ParseSigned(option, text.substr(b + 1));
}

Options ParseOptions(const std::vector<std::string>& args, std::size_t first, const std::vector<std::string>& flags,
                     const std::vector<std::string>& valued) {
  Options options;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) == 0) {
      if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
        options.values[a] = "";
      } else if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
        if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
        options.values[a] = args[++i];
      } else {
        throw UsageError("unknown option '" + a + "'");
      }
    } else {
      options.positional.push_back(a);
    }
  }
  return options;
}

}  // namespace fwtool
