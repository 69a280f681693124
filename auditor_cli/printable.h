// Texts from a release folder (file names, manifest bytes) made safe to show on
// a terminal: on one line, with no control byte reaching the terminal.
#pragma once

#include <string>

namespace auditor {

// text with backslashes doubled, CR and LF as \r and \n, and every other
// control byte (below 0x20, and 0x7F) as \xHH.
std::string Printable(const std::string& text);

}  // namespace auditor
