// fwimage inspect: what FirmLoader reads from an image file or a package, and
// the result of its validation with the reason.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace fwtool {

// fwimage inspect FILE [--kind K] [--revision R] [--new-lcd]: 0 for an accepted file, 1 for a
// refused one or one that cannot be read; throws UsageError.
int InspectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace fwtool
