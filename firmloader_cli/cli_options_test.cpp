// The options of `firmloader`: the one grammar of the tools, its usage errors
// and the help's layout.
#include "firmloader_cli/cli_options.h"

#include <gtest/gtest.h>

#include <vector>

#include "firmloader_cli/exit_status.h"
#include "testing/help_layout.h"

namespace firmloader {
namespace {

// Takes the arguments as a vector so that tests can pass brace lists; the vector converts to the
// span that ParseCliOptions reads, and its pointers are to string literals that outlive the call.
std::optional<std::string> Parse(std::vector<const char*> args, CliOptions& options) {
  return ParseCliOptions(args, options);
}

// Every form of the grammar gives the same options.
TEST(ParseCliOptions, EveryFormOfTheGrammar) {
  // One spelling of the same command line; what names it in the trace when an expectation fails.
  struct Case {
    const char* what;
    std::vector<const char*> args;
  };
  // Each list mixes forms on purpose: "-nw3" bundles -n with -w and its attached value 3, "-c -q
  // X.PFU" attaches a value that starts with a blank, and "--dev", "--cm", "--js", "--dr", "--wa"
  // are unique prefixes of their long options.
  const Case cases[] = {
      {"separate values", {"--device", "dev", "--cmdline", " -q  X.PFU", "--json", "--dry-run", "--wait", "3"}},
      {"values after '='", {"--device=dev", "--cmdline= -q  X.PFU", "--json", "--dry-run", "--wait=3"}},
      {"short options", {"-d", "dev", "-c", " -q  X.PFU", "--json", "-n", "-w", "3"}},
      {"short options with their values attached", {"-ddev", "-c -q  X.PFU", "--json", "-nw3"}},
      {"bundled short options", {"-nd", "dev", "--json", "-w3", "-c", " -q  X.PFU"}},
      {"abbreviated long options", {"--dev", "dev", "--cm= -q  X.PFU", "--js", "--dr", "--wa", "3"}},
      {"options after '--device'", {"--json", "--wait", "3", "-n", "--device", "dev", "--cmdline", " -q  X.PFU"}},
      {"a value that begins with '-'", {"--cmdline", " -q  X.PFU", "--device", "dev", "--json", "-n", "-w", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CliOptions o;
    // ASSERT_EQ returns from the whole test, so a failing form also skips the forms after it.
    ASSERT_EQ(Parse(c.args, o), std::nullopt);
    EXPECT_EQ(o.deviceFolder, "dev");
    EXPECT_EQ(o.commandLine, u" -q  X.PFU");  // blanks kept exactly
    EXPECT_TRUE(o.json);
    EXPECT_TRUE(o.dryRun);
    EXPECT_EQ(o.waitSeconds, 3u);
    EXPECT_FALSE(o.start);
  }
}

// The defaults pin the wait to 10 seconds, so the test breaks if platform::kDefaultDeviceWait
// changes.
TEST(ParseCliOptions, DefaultsAndTheOtherOptions) {
  CliOptions plain;
  ASSERT_EQ(Parse({"--device", "dev"}, plain), std::nullopt);
  EXPECT_EQ(plain.commandLine, u"");
  EXPECT_FALSE(plain.json);
  EXPECT_FALSE(plain.dryRun);
  EXPECT_EQ(plain.waitSeconds, 10u);

  CliOptions utf8;
  // The two UTF-8 bytes of the value become a single char16_t in commandLine.
  ASSERT_EQ(Parse({"--cmdline", "\xC3\xA9.PFU", "--device", "d"}, utf8), std::nullopt);
  EXPECT_EQ(utf8.commandLine, u"\u00E9.PFU");

  CliOptions start;
  // 0 is the lowest wait accepted, and --start needs no --cmdline.
  ASSERT_EQ(Parse({"--start", "-d", "d", "-w", "0"}, start), std::nullopt);
  EXPECT_TRUE(start.start);
  EXPECT_EQ(start.waitSeconds, 0u);

  CliOptions day;
  // 86400 is the highest wait accepted; 86401 is a usage error below.
  ASSERT_EQ(Parse({"--device", "d", "--wait", "86400"}, day), std::nullopt);
  EXPECT_EQ(day.waitSeconds, 86400u);

  // "--" ends the options: what follows is an operand, which firmloader takes none of.
  CliOptions ended;
  EXPECT_EQ(Parse({"-d", "d", "--", "--json"}, ended), "extra operand '--json'");
  // --json after "--" sets nothing, so the parser stopped reading options there.
  EXPECT_FALSE(ended.json);
}

// Neither --help nor --version needs --device, and "--he" is accepted as a unique prefix of
// --help.
TEST(ParseCliOptions, HelpAndVersionNeedNothingElse) {
  for (const char* help : {"--help", "-h", "--he"}) {
    CliOptions o;
    EXPECT_EQ(Parse({help}, o), std::nullopt);
    EXPECT_TRUE(o.help);
  }
  CliOptions v;
  EXPECT_EQ(Parse({"--version"}, v), std::nullopt);
  EXPECT_TRUE(v.version);
}

TEST(ParseCliOptions, UsageErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<const char*> args;
    std::string message;
  };
  // The messages are compared whole and carry no program name. An unknown option is reported
  // before the missing --device ("-xn" case), an empty folder differs from a missing value, and an
  // abbreviation with a value is reported under its full name ("--js=yes").
  const Case cases[] = {
      {{}, "missing option '--device'"},
      {{"--json"}, "missing option '--device'"},
      {{"--device"}, "option '--device' requires an argument"},
      {{"-d"}, "option '-d' requires an argument"},
      {{"--device", ""}, "option '--device' requires a folder"},
      {{"--device", "a", "--device", "b"}, "option '--device' given twice"},
      {{"--device", "a", "--cmdline"}, "option '--cmdline' requires an argument"},
      {{"--device", "a", "-c", "x", "--cmdline", "y"}, "option '--cmdline' given twice"},
      {{"--device", "a", "--cmdline", "\xFF"}, "--cmdline is not valid UTF-8"},
      {{"--device", "a", "extra"}, "extra operand 'extra'"},
      {{"--device", "a", "--bogus"}, "unknown option '--bogus'"},
      {{"--device", "a", "--bogus=1"}, "unknown option '--bogus'"},
      {{"--device", "a", "-x"}, "unknown option '-x'"},
      {{"--device", "a", "-nx"}, "unknown option '-x'"},
      {{"--json", "-xn", "--device", "a"}, "unknown option '-x'"},
      {{"--d", "a"}, "option '--d' is ambiguous; possibilities: '--device' '--dry-run'"},
      {{"--device", "a", "--json=yes"}, "option '--json' doesn't allow an argument"},
      {{"--device", "a", "--js=yes"}, "option '--json' doesn't allow an argument"},
      {{"--device", "a", "--wait"}, "option '--wait' requires an argument"},
      {{"--device", "a", "--wait", "-1"}, "invalid number of seconds '-1' (0 to 86400)"},
      {{"--device", "a", "--wait", "1.5"}, "invalid number of seconds '1.5' (0 to 86400)"},
      {{"--device", "a", "--wait", "86401"}, "invalid number of seconds '86401' (0 to 86400)"},
      {{"--device", "a", "--wait", "1", "-w", "2"}, "option '--wait' given twice"},
  };
  for (const Case& c : cases) {
    // The message doubles as the case's name in the trace.
    SCOPED_TRACE(c.message);
    CliOptions o;
    EXPECT_EQ(Parse(c.args, o), c.message);
  }
}

// FollowsHelpLayout checks the help against the tools' layout and the exit-status table; the loop
// then requires each option's exact spelling, with its value name.
TEST(FirmloaderHelp, FollowsTheToolsLayoutAndNamesEveryOption) {
  const std::string help = HelpText();
  EXPECT_TRUE(testing_support::FollowsHelpLayout(help, "firmloader", kExitStatuses));
  for (const char* text : {"-d, --device=DIR", "-c, --cmdline=TEXT", "--json", "-n, --dry-run", "-w, --wait=SECONDS",
                           "--start", "-h, --help", "--version"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace firmloader
