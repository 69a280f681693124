/*
 * Tests ParseCommandLine by feeding argument lists and comparing the options or error message it
 * returns. The tests cover folder order, every accepted spelling of each option, each usage
 * error's exact text, and the layout of the help text. Many cases rely on getopt_long's long-name
 * prefix matching, and on ParseCommandLine resetting getopt's state on each call, since all cases
 * run in one process.
 */
#include "auditor_cli/cli_options.h"

#include <gtest/gtest.h>

#include "auditor_cli/exit_status.h"
#include "testing/help_layout.h"

namespace auditor {
namespace {

TEST(ParseCommandLine, FoldersInTheOrderGiven) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> folders;
  };
  // The empty list yields no folders, leaving the current-folder default to the caller.
  const Case cases[] = {
      {{}, {}},
      {{"-C", "release"}, {"release"}},
      {{"-Crelease"}, {"release"}},
      {{"-C", "one", "-C", "two"}, {"one", "two"}},
      {{"a", "-C", "b", "c"}, {"a", "b", "c"}},
      {{"a", "--json", "b", "-rCc", "d"}, {"a", "b", "c", "d"}},
      {{"-C", "-h"}, {"-h"}},
      {{"--", "-r", "--json"}, {"-r", "--json"}},
      {{"a", "--", "-C", "--"}, {"a", "-C", "--"}},
      {{"-"}, {"-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliParse parse = ParseCommandLine(c.args);
    EXPECT_EQ(parse.error, "");
    EXPECT_EQ(parse.options.folders, c.folders);
    // recursive is expected only in the case whose fourth argument is "-rCc"; help is never
    // expected.
    EXPECT_FALSE(parse.options.help || parse.options.recursive != (c.args.size() > 3 && c.args[3] == "-rCc"));
  }
}

// Every way getopt_long takes an option: bundled, glued or separate values,
// --opt=value, and long options abbreviated where that is unambiguous.
TEST(ParseCommandLine, EveryFormOfEveryOption) {
  const CliParse parse = ParseCommandLine({"--json", "--quiet", "--no-progress", "-r", "-j", "3", "a"});
  ASSERT_EQ(parse.error, "");
  const CliOptions& o = parse.options;
  EXPECT_TRUE(o.json && o.quiet && o.noProgress && o.recursive);
  EXPECT_EQ(o.jobs, 3u);
  EXPECT_FALSE(o.seal || o.force || o.help || o.version);

  const CliOptions seal = ParseCommandLine({"--seal", "--force", "--name", "md5cs_v2.txt"}).options;
  EXPECT_TRUE(seal.seal && seal.force);
  EXPECT_EQ(seal.manifestName, "md5cs_v2.txt");

  // All seven spell "--jobs 8". "--jo" is a unique prefix of --jobs, and "-rj8" bundles -r with a
  // glued value.
  const std::vector<std::vector<std::string>> eightJobs = {{"-j8"},  {"-j", "8"},  {"--jobs", "8"}, {"--jobs=8"},
                                                           {"-rj8"}, {"-rj", "8"}, {"--jo=8"}};
  for (const auto& args : eightJobs) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const CliParse jobs = ParseCommandLine(args);
    EXPECT_EQ(jobs.error, "");
    EXPECT_EQ(jobs.options.jobs, 8u);
  }
  EXPECT_TRUE(ParseCommandLine({"-rj2"}).options.recursive);
  struct Flag {
    const char* arg;
    bool CliOptions::*flag;
  };
  const Flag flags[] = {{"--recursive", &CliOptions::recursive},
                        {"--rec", &CliOptions::recursive},
                        {"--status", &CliOptions::quiet},
                        {"--stat", &CliOptions::quiet},
                        {"--q", &CliOptions::quiet},
                        {"--no-p", &CliOptions::noProgress},
                        {"--js", &CliOptions::json},
                        {"-h", &CliOptions::help},
                        {"--he", &CliOptions::help},
                        {"--vers", &CliOptions::version}};
  for (const Flag& f : flags) {
    const CliParse one = ParseCommandLine({f.arg});
    EXPECT_EQ(one.error, "") << f.arg;
    EXPECT_TRUE(one.options.*f.flag) << f.arg;
  }
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--seal", "--name=md5cs.txt"}, {"--se", "--na", "md5cs.txt"}}) {
    EXPECT_EQ(ParseCommandLine(args).options.manifestName, "md5cs.txt") << args[1];
  }
  // --trust as often as given, in order; --sign once, with --seal.
  const CliOptions keys = ParseCommandLine({"--trust", "a.pem", "--tr=b.pem", "--seal", "--sig", "k.pem"}).options;
  EXPECT_EQ(keys.trustKeys, (std::vector<std::string>{"a.pem", "b.pem"}));
  EXPECT_EQ(keys.signKey, "k.pem");
}

TEST(ParseCommandLine, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The name is 5 + 292 + 4 = 301 bytes. It passes the form check, so it reaches the 255-byte
  // length message.
  const std::string longName = "md5cs" + std::string(292, 'x') + ".txt";
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1"}, "unknown option '--bogus=1'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-rx"}, "unknown option '-x'"},
      {{"--json", "-x"}, "unknown option '-x'"},
      {{"--jsonx"}, "unknown option '--jsonx'"},
      {{"--n"}, "option '--n' is ambiguous; possibilities: '--name' '--no-progress'"},
      {{"--s"}, "option '--s' is ambiguous; possibilities: '--status' '--seal' '--sign'"},
      {{"--trust"}, "option '--trust' requires an argument"},
      {{"--trust="}, "a key file name cannot be empty"},
      {{"--seal", "--sign", "a.pem", "--sign", "b.pem"}, "option '--sign' is given twice"},
      {{"--sign", "a.pem"}, "option '--sign' goes with '--seal'"},
      {{"--json=1"}, "option '--json' doesn't allow an argument"},
      {{"--rec=yes"}, "option '--rec' doesn't allow an argument"},
      {{"-C"}, "option '-C' requires an argument"},
      {{"--json", "-C", ""}, "a folder name cannot be empty"},
      {{""}, "a folder name cannot be empty"},
      {{"--", ""}, "a folder name cannot be empty"},
      {{"-j"}, "option '-j' requires an argument"},
      {{"-rj"}, "option '-j' requires an argument"},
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
      {{"--seal", "--name", longName}, "the manifest name is longer than 255 bytes"},
      {{"--force"}, "option '--force' goes with '--seal'"},
      {{"--name", "md5cs.txt"}, "option '--name' goes with '--seal'"},
      {{"--seal", "-r"}, "options '--seal' and '--recursive' cannot be combined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
  }
}

TEST(UsageText, FollowsTheToolsLayoutAndListsEveryOption) {
  const std::string text = UsageText();
  // The help text is checked against the tools' shared help layout for this program name and its
  // exit statuses.
  EXPECT_TRUE(testing_support::FollowsHelpLayout(text, "image-auditor", kExitStatuses));
  for (const char* option :
       {"-C DIR", "-r, --recursive", "-j, --jobs=N", "--json", "--quiet", "--status", "--seal", "--force",
        "--name=NAME", "--sign=KEY", "--trust=PUBKEY", "--no-progress", "-h, --help", "--version"}) {
    // Options with a short form are expected two spaces in. Long-only ones, whose second character
    // is '-', are expected six spaces in.
    EXPECT_NE(text.find("\n  " + std::string(option[1] == '-' ? "    " : "") + option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace auditor
