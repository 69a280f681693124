// fwimage inspect: what FirmLoader reads from an image file or a package, and
// the result of its validation with the reason.
#pragma once

#include <ostream>
#include <span>

#include "tools/fwimage/cli_arguments.h"

namespace fwtool {

// The options of inspect.
std::span<const OptionDef> InspectOptionDefs();

// fwimage inspect FILE: the exit status (accepted, refused, or a file that
// cannot be read, with the reason on err). Throws UsageError.
int InspectCommand(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace fwtool
