/*
 * Tests ParseOptions, ParseNumber and ParseSigned against one fixed five-option table. They cover
 * the spellings an option may take, where operands go, the order of repeated values, the exact
 * message for each refused command line, and which number texts are accepted. Each table-driven
 * test traces its case's arguments, so a failure names the command line that caused it.
 */
#include "tools/fwimage/cli_arguments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace fwtool {
namespace {

// Three value options share the beginning "s", so the table can test abbreviations that are unique
// ("--siz", "--sig", "--sb") and one that is ambiguous ("--s"); "help" is present so that "-h" is
// accepted.
constexpr std::array<OptionDef, 5> kSpecs{{
    {"help", false},
    {"size", true},
    {"signature", true},
    {"sboot", true},
    {"no-block", false},
}};

TEST(ParseOptions, TakesEveryFormTheGnuToolsTake) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> values;
    std::vector<std::string> positional;
  };
  // "--sb=" gives an empty value that still counts as given. After "--", both "--size=1" and a
  // lone "-" become operands.
  const Case cases[] = {
      {{"out", "--size=1"}, {{"--size", "1"}}, {"out"}},
      {{"--size", "1", "out"}, {{"--size", "1"}}, {"out"}},
      {{"--siz=1", "--sig", "2", "--sb=", "out"}, {{"--size", "1"}, {"--signature", "2"}, {"--sboot", ""}}, {"out"}},
      {{"--size=1", "--size=2", "out"}, {{"--size", "2"}}, {"out"}},
      {{"--size", "--no-block", "out"}, {{"--size", "--no-block"}}, {"out"}},  // a value may begin with "-"
      {{"--no-block", "--", "--size=1", "-"}, {{"--no-block", ""}}, {"--size=1", "-"}},
      {{"-h", "out"}, {{"--help", ""}}, {"out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Options options = ParseOptions(c.args, kSpecs);
    EXPECT_EQ(options.values, c.values);
    EXPECT_EQ(options.positional, c.positional);
  }
}

TEST(ParseOptions, KeepsEveryValueOfARepeatedOptionInOrder) {
  // Trace: "--sboot=b", then the abbreviation "--sb" taking the next argument "a", then "--sboot="
  // with an empty value; "out" in between does not stop option parsing.
  const Options options = ParseOptions({"--sboot=b", "out", "--size=1", "--sb", "a", "--sboot="}, kSpecs);
  EXPECT_EQ(options.All("--sboot"), (std::vector<std::string>{"b", "a", ""}));
  EXPECT_EQ(options.values.at("--sboot"), "");
  EXPECT_EQ(options.All("--size"), (std::vector<std::string>{"1"}));
  // All returns an empty vector for an option never given, whereas values.at would throw.
  EXPECT_TRUE(options.All("--signature").empty());
}

TEST(ParseOptions, RefusesWhatItCannotTakeInTheGnuToolsWords) {
  // The control byte in the third case comes back escaped in the message. "-hx" shows that short
  // options may be grouped: "h" is taken and "x" is refused.
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"out", "--bogus"}, "unknown option '--bogus'"},
      {{"out", "--bogus=1"}, "unknown option '--bogus'"},
      {{"out", "--\x1b[2J"}, "unknown option '--\\x1b[2J'"},
      {{"--s=1", "out"}, "option '--s' is ambiguous; possibilities: '--size' '--signature' '--sboot'"},
      {{"out", "--size"}, "option '--size' requires an argument"},
      {{"out", "--no-block=yes"}, "option '--no-block' doesn't allow an argument"},
      {{"out", "-x"}, "unknown option '-x'"},
      {{"-hx", "out"}, "unknown option '-x'"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // The inner catch checks the message and then rethrows, so EXPECT_THROW still sees the
    // UsageError; a wrong message and a missing throw are reported as separate failures.
    EXPECT_THROW(
        {
          try {
            ParseOptions(args, kSpecs);
          } catch (const UsageError& e) {
            EXPECT_STREQ(e.what(), message);
            throw;
          }
        },
        UsageError);
  }
}

TEST(ParseOptions, TheProgramsOwnOptionsEndAtTheActionsName) {
  // Parsing stops at "nk", so "--size=1" stays an operand even though "size" is in the table.
  const Options options = ParseOptions({"--help", "nk", "--size=1", "out"}, kSpecs, Operands::endOptions);
  EXPECT_EQ(options.values, (std::map<std::string, std::string>{{"--help", ""}}));
  EXPECT_EQ(options.positional, (std::vector<std::string>{"nk", "--size=1", "out"}));
}

TEST(ParseNumbers, DecimalOrHexadecimalWithinTheirRange) {
  EXPECT_EQ(ParseNumber("--size", "4096", 0xFFFFFFFF), 4096u);
  EXPECT_EQ(ParseNumber("--size", "0x1000", 0xFFFFFFFF), 4096u);
  EXPECT_EQ(ParseSigned("--os-year", "-5"), -5);
  // An unsigned text that does not fit in int32 is read as its 32-bit pattern: 0xFFFFFFFF gives
  // -1.
  EXPECT_EQ(ParseSigned("--os-year", "0xFFFFFFFF"), -1);
  // Refused, in order: empty, a sign, a plus sign, trailing text, "0x" with no digits, a sign
  // after "0x", one more than the 32-bit max, a value that overflows 64 bits, and a leading space.
  for (const char* bad : {"", "-1", "+1", "12x", "0x", "0x-1", "0x100000000", "18446744073709551616", " 1"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseNumber("--size", bad, 0xFFFFFFFF), UsageError);
  }
}

}  // namespace
}  // namespace fwtool
