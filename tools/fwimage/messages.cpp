/*
 * Shared message helpers: Shown escapes control bytes in names, Fail writes a prefixed line to err
 * and returns the given status, and WriteStatus maps a write failure to an exit status.
 */
#include "tools/fwimage/messages.h"

#include "common/control_bytes.h"
#include "tools/fwimage/exit_status.h"

namespace fwtool {

std::string Shown(std::string_view name) { return common::EscapeControlBytes(name, common::LineEnds::kEscaped); }

int Fail(std::ostream& err, int status, std::string_view message) {
  err << "fwimage: " << message << '\n';
  return status;
}

int WriteStatus(platform::WriteFailure failure, const std::string& path, const std::string& error, std::ostream& err) {
  // exists and notRegular count as refused input, system is an output error, and none returns
  // success without a message.
  switch (failure) {
    case platform::WriteFailure::none:
      return kExitSuccess;
    case platform::WriteFailure::exists:
    case platform::WriteFailure::notRegular:
      return Fail(err, kExitRefusedInput, "not writing " + Shown(path) + ": " + error);
    case platform::WriteFailure::system:
      break;
  }
  return Fail(err, kExitOutput, "cannot write " + Shown(path) + ": " + error);
}

}  // namespace fwtool
