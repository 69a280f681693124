// A tool's exit statuses, each stated once with its meaning: the tool's code
// returns the codes, its --help lists the meanings, its tests check both.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace common {

// One exit status, or a run of them sharing one meaning (first..last).
struct ExitStatus {
  int first;
  int last;
  // One line, or several separated by '\n'.
  std::string_view meaning;
};

// The last section of a --help text: "Exit status:", then each status as
// "  CODE  MEANING" (a run as "FIRST-LAST"), the meanings in one column.
std::string ExitStatusSection(std::span<const ExitStatus> statuses);

}  // namespace common
