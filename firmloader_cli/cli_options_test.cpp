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
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.size());
    CliOptions o;
    EXPECT_NE(Parse(args, o), std::nullopt);
  }
}

TEST(ParseCliOptions, HelpNeedsNothingElse) {
  CliOptions o;
  EXPECT_EQ(Parse({"--help"}, o), std::nullopt);
  EXPECT_TRUE(o.help);
}

}  // namespace
}  // namespace firmloader
