// The fwimage command line's arguments: options with and without values, numbers and dates.
#pragma once

#include <cstdint>
#include <map>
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

// Options as name -> value; flags have an empty value.
struct Options {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  // True when option name was given.
  bool Has(const std::string& name) const { return values.count(name) != 0; }
  // The value of option name as an unsigned 32-bit number.
  std::uint32_t Number32(const std::string& name) const {
    return static_cast<std::uint32_t>(ParseNumber(name, values.at(name), 0xFFFFFFFFu));
  }
};

// The options of args from index first on: flags take no value, valued options the next argument.
Options ParseOptions(const std::vector<std::string>& args, std::size_t first, const std::vector<std::string>& flags,
                     const std::vector<std::string>& valued);

}  // namespace fwtool
