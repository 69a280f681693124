// Texts from a release folder made safe to show on a terminal.
#include "auditor_cli/printable.h"

#include "common/control_bytes.h"

namespace auditor {

std::string Printable(const std::string& text) { return common::EscapeControlBytes(text, common::LineEnds::kEscaped); }

std::string PrintableBytes(const std::string& text) {
  return common::EscapeControlBytes(text, common::LineEnds::kEscaped, /*doubleBackslashes=*/true);
}

}  // namespace auditor
