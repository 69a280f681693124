/*
 * Checks a tool's help text against the shared layout and returns a gtest assertion result that
 * names the first rule broken. The text is split into lines; the first line is checked for the
 * usage form, each later line for width, the "or:" form and headings, and the tail must equal the
 * exit status section, preceded by a blank line.
 */
#include "testing/help_layout.h"

#include <string>
#include <vector>

namespace testing_support {

namespace {

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // A final line end adds no empty line after it: "a\nb\n" gives "a" and "b", while a blank line
    // inside the text gives an empty view.
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// For example "Options:" is a heading, but "  -x:" is not, because it starts with a space.
bool IsHeading(std::string_view line) { return !line.empty() && line.front() != ' ' && line.back() == ':'; }

}  // namespace

::testing::AssertionResult FollowsHelpLayout(std::string_view help, std::string_view program,
                                             std::span<const common::ExitStatus> statuses) {
  // Checked first, so that lines is non-empty before front() is used below.
  if (help.empty() || help.back() != '\n')
    return ::testing::AssertionFailure() << "the text does not end in a line end";
  const std::vector<std::string_view> lines = Lines(help);
  const std::string usage = "Usage: " + std::string(program) + " ";
  if (!lines.front().starts_with(usage)) {
    return ::testing::AssertionFailure() << "the first line does not begin \"" << usage << "\": " << lines.front();
  }
  const std::string orForm = "  or:  " + std::string(program) + " ";
  bool options = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // Width counts bytes, so a line with multi-byte UTF-8 characters can fail with fewer than 80
    // visible columns.
    if (line.size() > 80) return ::testing::AssertionFailure() << "line " << i + 1 << " is over 80 columns: " << line;
    if (line.starts_with("  or:") && !line.starts_with(orForm)) {
      return ::testing::AssertionFailure() << "line " << i + 1 << " does not begin \"" << orForm << "\"";
    }
    // Lower-case headings are caught by prefix, even without a trailing colon.
    if (line.starts_with("usage") || line.starts_with("exit status") || line.starts_with("options")) {
      return ::testing::AssertionFailure() << "line " << i + 1 << " is a heading in lower case: " << line;
    }
    if (IsHeading(line) && !(line.front() >= 'A' && line.front() <= 'Z')) {
      return ::testing::AssertionFailure() << "heading " << line << " does not begin with a capital letter";
    }
    options = options || line == "Options:";
  }
  if (!options) return ::testing::AssertionFailure() << "no \"Options:\" section";
  const std::string exitSection = common::ExitStatusSection(statuses);
  if (!help.ends_with(exitSection)) {
    return ::testing::AssertionFailure() << "the text does not end with the exit statuses:\n" << exitSection;
  }
  const std::string_view before = help.substr(0, help.size() - exitSection.size());
  // The text before the exit section must end in two line ends, which means one blank line
  // separates that section from the rest.
  if (!before.empty() && !before.ends_with("\n\n")) {
    return ::testing::AssertionFailure() << "no blank line before \"Exit status:\"";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
