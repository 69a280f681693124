// Texts from a release folder (file names, manifest bytes) made safe to show on
// a terminal: on one line, with no control byte reaching the terminal.
#pragma once

#include <string>

namespace auditor {

// text with CR and LF as \r and \n and every other control byte (below 0x20,
// and 0x7F) as \xHH: for names and paths, whose backslashes (Windows' folder
// separator) stay as they are.
std::string Printable(const std::string& text);

// Printable, with backslashes doubled as well: for texts read from a file
// (a manifest's bytes), where any byte may stand.
std::string PrintableBytes(const std::string& text);

}  // namespace auditor
