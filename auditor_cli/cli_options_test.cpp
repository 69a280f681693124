#include "auditor_cli/cli_options.h"

#include <gtest/gtest.h>

namespace auditor {

namespace {

TEST(ParseCommandLine, AcceptedForms) {
  struct Case {
    std::vector<std::string> args;
    std::string directory;
    bool json;
    bool noProgress;
    bool help;
  };
  const Case cases[] = {
      {{}, "", false, false, false},
      {{"-C", "release"}, "release", false, false, false},
      {{"-Crelease"}, "release", false, false, false},
      {{"--json", "-C", "/a b", "--no-progress"}, "/a b", true, true, false},
      {{"-C", "one", "-C", "two"}, "two", false, false, false},
      {{"-C", "-h"}, "-h", false, false, false},
      {{"-h"}, "", false, false, true},
      {{"--json", "--help"}, "", true, false, true},
  };
  for (const Case& c : cases) {
    const CliParse parse = ParseCommandLine(c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(parse.error, "");
    EXPECT_EQ(parse.options.directory, c.directory);
    EXPECT_EQ(parse.options.json, c.json);
    EXPECT_EQ(parse.options.noProgress, c.noProgress);
    EXPECT_EQ(parse.options.help, c.help);
  }
}

TEST(ParseCommandLine, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"-C"}, "option -C needs a folder"},
      {{"--json", "-C", ""}, "option -C needs a folder"},
      {{"-x"}, "unknown option -x"},
      {{"--jsonx"}, "unknown option --jsonx"},
      {{"release"}, "unexpected argument release"},
      {{"-C", "a", "b"}, "unexpected argument b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
  }
}

}  // namespace

}  // namespace auditor
