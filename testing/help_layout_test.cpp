/*
 * Tests FollowsHelpLayout with one help text that follows the layout and a table of texts that
 * each break one rule, expecting each of them to be rejected.
 */
#include "testing/help_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace testing_support {
namespace {

// Two exit statuses, used both to build the expected tail and to check against it.
constexpr std::array<common::ExitStatus, 2> kStatuses{{{0, 0, "done"}, {64, 64, "usage error"}}};

TEST(FollowsHelpLayout, AcceptsTheLayoutAndNamesWhatBreaksIt) {
  const std::string good =
      "Usage: tool [OPTION]... FILE\n"
      "  or:  tool --help | --version\n"
      "Does one thing.\n"
      "\n"
      "Options:\n"
      "  -x, --example=N  an option\n"
      "\n" +
      common::ExitStatusSection(kStatuses);
  EXPECT_TRUE(FollowsHelpLayout(good, "tool", kStatuses));

  // Each bad case pairs a name with a short text; SCOPED_TRACE shows the name of any case that is
  // wrongly accepted.
  const struct {
    const char* what;
    std::string help;
  } bad[] = {
      {"lower-case usage", "usage: tool X\n\nOptions:\n\n" + common::ExitStatusSection(kStatuses)},
      {"another program", "Usage: other X\n\nOptions:\n\n" + common::ExitStatusSection(kStatuses)},
      {"no options section", "Usage: tool X\n\n" + common::ExitStatusSection(kStatuses)},
      {"statuses differ", "Usage: tool X\n\nOptions:\n\nExit status:\n  0  done\n"},
      {"lower-case heading", "Usage: tool X\n\nOptions:\nexit status:\n\n" + common::ExitStatusSection(kStatuses)},
      {"long line", "Usage: tool X\nOptions:\n" + std::string(81, 'x') + "\n\n" + common::ExitStatusSection(kStatuses)},
      {"no blank line", "Usage: tool X\nOptions:\n" + common::ExitStatusSection(kStatuses)},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(FollowsHelpLayout(c.help, "tool", kStatuses));
  }
}

}  // namespace
}  // namespace testing_support
