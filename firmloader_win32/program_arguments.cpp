#include "firmloader_win32/program_arguments.h"

namespace firmloader {

std::u16string_view ProgramArguments(std::u16string_view commandLine) {
  std::size_t end = 0;
  if (!commandLine.empty() && commandLine[0] == u'"') {
    const std::size_t close = commandLine.find(u'"', 1);
    if (close == std::u16string_view::npos) return {};
    end = close + 1;
  } else {
    end = commandLine.find_first_of(u" \t");
    if (end == std::u16string_view::npos) return {};
  }
  // The program's name may run on after a closing quote up to the separator.
  while (end < commandLine.size() && commandLine[end] != u' ' && commandLine[end] != u'\t') ++end;
  if (end < commandLine.size()) ++end;  // the one separator
  return commandLine.substr(end);
}

}  // namespace firmloader
