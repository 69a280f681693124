// The fwimage command line's arguments: options with and without values, numbers and dates.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace fwtool {

// A usage error: reported with one line and a pointer to --help, exit status 64.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A decimal or 0x-prefixed hexadecimal number of at most max; UsageError otherwise.
std::uint64_t ParseNumber(const std::string& option, const std::string& text, std::uint64_t max);

// A signed 32-bit number, or the 32-bit pattern of an unsigned one; UsageError otherwise.
std::int32_t ParseSigned(const std::string& option, const std::string& text);

// Y-M-D into three fields; UsageError when text is not of that form.
void ParseDate(const std::string& option, const std::string& text, std::int32_t& year, std::uint32_t& month,
               std::int32_t& day);

// One long option of an action: its name without the dashes, and whether it takes a value.
struct OptionDef {
  const char* name;
  bool takesValue;
};

// Options as "--name" -> value; flags have an empty value.
struct Options {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;            // the last value of each option
  std::map<std::string, std::vector<std::string>> all;  // every value of each option, in order
  // True when option name was given.
  bool Has(const std::string& name) const { return values.count(name) != 0; }
  // Every value option name was given, in order; empty when it was not given.
  std::vector<std::string> All(const std::string& name) const {
    const auto found = all.find(name);
    return found == all.end() ? std::vector<std::string>() : found->second;
  }
  // The value of option name as an unsigned 32-bit number.
  std::uint32_t Number32(const std::string& name) const {
    return static_cast<std::uint32_t>(ParseNumber(name, values.at(name), 0xFFFFFFFFu));
  }
};

// Where the options of a command line end.
enum class Operands {
  anywhere,    // options and operands in any order, up to "--"
  endOptions,  // at the first operand (an action's name) or "--"
};

// The options and operands of args as getopt_long reads them: "--name=VALUE" or
// "--name VALUE", any unambiguous beginning of a name, "--" ending the options;
// "-h" stands for "--help" when known has it. A later value of an option
// replaces an earlier one in values; all keeps them all. UsageError otherwise.
Options ParseOptions(const std::vector<std::string>& args, std::span<const OptionDef> known,
                     Operands operands = Operands::anywhere);

}  // namespace fwtool
