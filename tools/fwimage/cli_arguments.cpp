#include "tools/fwimage/cli_arguments.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>

#include "tools/fwimage/messages.h"

namespace fwtool {

std::uint64_t ParseNumber(const std::string& option, const std::string& text, std::uint64_t max) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* const first = text.data() + (hex ? 2 : 0);
  const char* const last = text.data() + text.size();
  std::uint64_t value = 0;
  // Digits only: no blank, sign or second prefix.
  const auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
  if (error == std::errc::result_out_of_range || (error == std::errc() && end == last && value > max)) {
    throw UsageError(option + ": value too large: " + text);
  }
  if (error != std::errc() || end != last || text.empty()) throw UsageError(option + ": not a number: '" + text + "'");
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

namespace {

// getopt_long's answer for the option at index i of the table: above every short option's.
constexpr int kFirstLong = 0x100;

// The usage error for an option getopt_long did not take (answer '?' or ':'),
// worded as the GNU tools word theirs. argument is the last one it stepped over.
std::string RefusalOf(int answer, std::string_view argument, std::span<const OptionDef> known) {
  if (optopt > 0 && optopt < kFirstLong) return "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'";
  if (optopt >= kFirstLong) {
    const std::string name = std::string("--") + known[static_cast<std::size_t>(optopt - kFirstLong)].name;
    return "option '" + name + (answer == ':' ? "' requires an argument" : "' doesn't allow an argument");
  }
  if (!argument.starts_with("--")) return "unknown option '" + Shown(argument) + "'";
  // An unknown or ambiguous name: getopt_long answers both alike.
  const std::string name = Shown(argument.substr(2, argument.find('=') - 2));
  std::string possibilities;
  for (const OptionDef& option : known) {
    if (std::string_view(option.name).starts_with(name)) possibilities += std::string(" '--") + option.name + "'";
  }
  if (!possibilities.empty()) return "option '--" + name + "' is ambiguous; possibilities:" + possibilities;
  return "unknown option '--" + name + "'";
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args, std::span<const OptionDef> known, Operands operands) {
  // getopt_long takes an argv it may reorder: copies of the arguments behind a program name.
  std::vector<std::string> words = {"fwimage"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  std::vector<option> table;
  table.reserve(known.size() + 1);
  bool help = false;
  for (std::size_t i = 0; i < known.size(); ++i) {
    table.push_back({known[i].name, known[i].takesValue ? required_argument : no_argument, nullptr,
                     kFirstLong + static_cast<int>(i)});
    help = help || std::string_view(known[i].name) == "help";
  }
  table.push_back({nullptr, 0, nullptr, 0});
  // '+' first: the options end at the first operand; ':' first: a missing value
  // is told apart from an unknown option.
  std::string shortOptions = operands == Operands::endOptions ? "+:" : ":";
  if (help) shortOptions += 'h';

  Options options;
  optind = 0;  // a fresh scan (glibc)
  opterr = 0;  // the errors are ours to word
  for (;;) {
    const int answer = getopt_long(argc, argv.data(), shortOptions.c_str(), table.data(), nullptr);
    if (answer == -1) break;
    if (answer == 'h') {
      options.values["--help"] = "";
    } else if (answer >= kFirstLong) {
      const std::string name = std::string("--") + known[static_cast<std::size_t>(answer - kFirstLong)].name;
      options.values[name] = optarg != nullptr ? optarg : "";
      options.all[name].push_back(options.values[name]);
    } else {
      throw UsageError(RefusalOf(answer, argv[static_cast<std::size_t>(std::clamp(optind - 1, 1, argc - 1))], known));
    }
  }
  for (int i = optind; i < argc; ++i) options.positional.emplace_back(argv[static_cast<std::size_t>(i)]);
  return options;
}

}  // namespace fwtool
