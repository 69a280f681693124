// Texts from files and folders made safe to show on a terminal: no control byte
// of theirs reaches it.
#pragma once

#include <string>
#include <string_view>

namespace common {

// What EscapeControlBytes does with carriage returns and line feeds.
enum class LineEnds {
  kKept,     // written as they are: the text is made of whole lines
  kEscaped,  // written as \r and \n: the text is shown on one line
};

// text with every control byte (below 0x20, and 0x7F) written as \xhh, line
// ends as lineEnds says, and backslashes doubled when doubleBackslashes is set
// (for bytes read from a file, where a backslash may itself stand before "x").
std::string EscapeControlBytes(std::string_view text, LineEnds lineEnds, bool doubleBackslashes = false);

}  // namespace common
