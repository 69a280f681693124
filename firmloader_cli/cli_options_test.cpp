// The options of `firmloader` and its usage errors.
#include "firmloader_cli/cli_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace firmloader {
namespace {

std::optional<std::string> Parse(std::vector<const char*> args, CliOptions& options) {
  return ParseCliOptions(args, options);
}

TEST(ParseCliOptions, DeviceCommandLineAndJson) {
  CliOptions o;
  EXPECT_EQ(Parse({"--device", "dev", "--cmdline", " -q  TZ480.PFU ", "--json"}, o), std::nullopt);
  EXPECT_EQ(o.deviceFolder, "dev");
  EXPECT_EQ(o.commandLine, u" -q  TZ480.PFU ");  // blanks kept exactly
  EXPECT_TRUE(o.json);

  CliOptions plain;
  EXPECT_EQ(Parse({"--device", "dev"}, plain), std::nullopt);
  EXPECT_EQ(plain.commandLine, u"");
  EXPECT_FALSE(plain.json);

  CliOptions utf8;
  EXPECT_EQ(Parse({"--cmdline", "\xC3\xA9.PFU", "--device", "d"}, utf8), std::nullopt);
  EXPECT_EQ(utf8.commandLine, u"\u00E9.PFU");
}

TEST(ParseCliOptions, UsageErrors) {
  const std::vector<std::vector<const char*>> cases = {
      {},
      {"--json"},
      {"--device"},
      {"--device", ""},
      {"--device", "a", "--device", "b"},
      {"--device", "a", "--cmdline"},
      {"--device", "a", "--cmdline", "x", "--cmdline", "y"},
      {"--device", "a", "--cmdline", "\xFF"},
      {"--device", "a", "extra"},
      {"--device", "a", "--bogus"},
      {"--device", "a", "--wait"},
      {"--device", "a", "--wait", "-1"},
      {"--device", "a", "--wait", "1.5"},
      {"--device", "a", "--wait", "86401"},
      {"--device", "a", "--wait", "1", "--wait", "2"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.size());
    CliOptions o;
    EXPECT_NE(Parse(args, o), std::nullopt);
  }
}

TEST(ParseCliOptions, DryRunAndWait) {
  CliOptions o;
  EXPECT_EQ(o.waitSeconds, kDefaultWaitSeconds);
  EXPECT_FALSE(o.dryRun);
  EXPECT_EQ(Parse({"--dry-run", "--device", "d", "--wait", "0"}, o), std::nullopt);
  EXPECT_TRUE(o.dryRun);
  EXPECT_EQ(o.waitSeconds, 0u);
  CliOptions day;
  EXPECT_EQ(Parse({"--device", "d", "--wait", "86400"}, day), std::nullopt);
  EXPECT_EQ(day.waitSeconds, 86400u);
}

TEST(ParseCliOptions, HelpAndVersionNeedNothingElse) {
  CliOptions o;
  EXPECT_EQ(Parse({"--help"}, o), std::nullopt);
  EXPECT_TRUE(o.help);
  CliOptions v;
  EXPECT_EQ(Parse({"--version"}, v), std::nullopt);
  EXPECT_TRUE(v.version);
}

TEST(ParseCliOptions, UnknownOptionIsNamedAsCoreutilsNamesIt) {
  CliOptions o;
  EXPECT_EQ(Parse({"--device", "d", "--bogus"}, o), "unknown option '--bogus'");
}

// The help names every option the parser takes and every exit status.
TEST(FirmloaderHelp, ListsEveryOptionAndExitStatus) {
  const std::string help = kFirmloaderHelp;
  for (const char* text : {"--device DIR", "--cmdline TEXT", "--json", "--dry-run", "--wait SECONDS", "--help",
                           "--version", "  0 ", "  3 ", "  4 ", "  64 ", "  74 ", "  75 "}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace firmloader
