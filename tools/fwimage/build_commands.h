// fwimage's building commands: image files and packages.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "fwimage/builder.h"

namespace fwtool {

// fwimage sboot|eboot|nk OUT [image options]: writes one image file; 0, or throws.
int BuildImageCommand(ImageType type, const std::vector<std::string>& args, std::ostream& out);

// fwimage package OUT [--sboot FILE] ...: writes one package; 0, or throws.
int BuildPackageCommand(const std::vector<std::string>& args, std::ostream& out);

}  // namespace fwtool
