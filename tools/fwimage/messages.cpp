#include "tools/fwimage/messages.h"

#include "common/control_bytes.h"

namespace fwtool {

std::string Shown(std::string_view name) { return common::EscapeControlBytes(name, common::LineEnds::kEscaped); }

int Fail(std::ostream& err, int status, std::string_view message) {
  err << "fwimage: " << message << '\n';
  return status;
}

}  // namespace fwtool
