/*
 * Lays out the exit-status section of a help text, aligning every meaning in one column wide
 * enough for the longest code or range.
 */
#include "common/exit_status.h"

#include <algorithm>

namespace common {

namespace {

std::string CodeText(const ExitStatus& status) {
  std::string text = std::to_string(status.first);
  // A run writes both ends, for example 2 and 9 give "2-9"; a single status gives only its number.
  if (status.last != status.first) text.append(1, '-').append(std::to_string(status.last));
  return text;
}

}  // namespace

std::string ExitStatusSection(std::span<const ExitStatus> statuses) {
  std::size_t width = 0;
  for (const ExitStatus& status : statuses) width = std::max(width, CodeText(status).size());
  // Meanings start after two spaces, the widest code, and two more spaces. With codes "0", "2-9"
  // and "20" the width is 3, so this indent is 7 spaces.
  const std::string indent(2 + width + 2, ' ');
  std::string text = "Exit status:\n";
  for (const ExitStatus& status : statuses) {
    const std::string code = CodeText(status);
    // Pads each code to the common width, so "0" gets 3-1+2 = 4 spaces and its meaning starts at
    // column 7.
    text += "  " + code + std::string(width - code.size() + 2, ' ');
    std::string_view meaning = status.meaning;
    // Each embedded line end in a meaning starts a new line indented to the meaning column.
    for (std::size_t end = meaning.find('\n'); end != std::string_view::npos; end = meaning.find('\n')) {
      text.append(meaning.substr(0, end)).append("\n").append(indent);
      meaning.remove_prefix(end + 1);
    }
    text.append(meaning).append("\n");
  }
  return text;
}

}  // namespace common
