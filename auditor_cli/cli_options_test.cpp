#include "auditor_cli/cli_options.h"

#include <gtest/gtest.h>

namespace auditor {
namespace {

TEST(ParseCommandLine, FoldersInTheOrderGiven) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {{}, {}},
      {{"-C", "release"}, {"release"}},
      {{"-Crelease"}, {"release"}},
      {{"-C", "one", "-C", "two"}, {"one", "two"}},
      {{"a", "-C", "b", "c"}, {"a", "b", "c"}},
      {{"-C", "-h"}, {"-h"}},
      {{"--", "-r", "--json"}, {"-r", "--json"}},
      {{"-"}, {"-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliParse parse = ParseCommandLine(c.args);
    EXPECT_EQ(parse.error, "");
    EXPECT_EQ(parse.options.folders, c.folders);
    EXPECT_FALSE(parse.options.help);
  }
}

TEST(ParseCommandLine, EveryOption) {
  const CliParse parse = ParseCommandLine({"--json", "--quiet", "--no-progress", "-r", "-j", "3", "a"});
  ASSERT_EQ(parse.error, "");
  const CliOptions& o = parse.options;
  EXPECT_TRUE(o.json && o.quiet && o.noProgress && o.recursive);
  EXPECT_EQ(o.jobs, 3u);
  EXPECT_FALSE(o.seal || o.force || o.help || o.version);

  const CliOptions seal = ParseCommandLine({"--seal", "--force", "--name", "md5cs_v2.txt"}).options;
  EXPECT_TRUE(seal.seal && seal.force);
  EXPECT_EQ(seal.manifestName, "md5cs_v2.txt");
  EXPECT_EQ(ParseCommandLine({"--seal", "--name=md5cs.txt"}).options.manifestName, "md5cs.txt");

  for (const auto& args : std::vector<std::vector<std::string>>{{"-j8"}, {"--jobs", "8"}, {"--jobs=8"}}) {
    EXPECT_EQ(ParseCommandLine(args).options.jobs, 8u) << args[0];
  }
  EXPECT_TRUE(ParseCommandLine({"--recursive"}).options.recursive);
  EXPECT_TRUE(ParseCommandLine({"-h"}).options.help);
  EXPECT_TRUE(ParseCommandLine({"--version"}).options.version);
}

TEST(ParseCommandLine, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--jsonx"}, "unknown option '--jsonx'"},
      {{"-C"}, "option '-C' requires an argument"},
      {{"--json", "-C", ""}, "a folder name cannot be empty"},
      {{""}, "a folder name cannot be empty"},
      {{"-j"}, "option '-j' requires an argument"},
      {{"--jobs"}, "option '--jobs' requires an argument"},
      {{"-j", "0"}, "invalid number of jobs '0' (1 to 1024)"},
      {{"-j", "2x"}, "invalid number of jobs '2x' (1 to 1024)"},
      {{"--jobs=-1"}, "invalid number of jobs '-1' (1 to 1024)"},
      {{"-j", "99999999999"}, "invalid number of jobs '99999999999' (1 to 1024)"},
      {{"--seal", "--name"}, "option '--name' requires an argument"},
      {{"--seal", "--name", "MD5CS.TXT"},
       "'MD5CS.TXT' is not a manifest name (md5cs...txt, in lower case, without a folder)"},
      {{"--seal", "--name", "md5cs/../x.txt"},
       "'md5cs/../x.txt' is not a manifest name (md5cs...txt, in lower case, without a folder)"},
      {{"--force"}, "option '--force' goes with '--seal'"},
      {{"--name", "md5cs.txt"}, "option '--name' goes with '--seal'"},
      {{"--seal", "-r"}, "options '--seal' and '--recursive' cannot be combined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
  }
}

TEST(UsageText, ListsEveryOptionAndExitStatus) {
  const std::string text = UsageText();
  for (const char* word : {"-C DIR", "-r, --recursive", "-j, --jobs N", "--json", "--quiet", "--seal", "--force",
                           "--name NAME", "--no-progress", "-h, --help", "--version", "  20  ", "  64  ", "  65  ",
                           "  74  ", "   0  ", "   1  ", "2-7", "8-13"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace auditor
