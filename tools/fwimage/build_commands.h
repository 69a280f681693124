// fwimage's building actions: image files and packages.
#pragma once

#include <ostream>
#include <span>

#include "fwimage/builder.h"
#include "tools/fwimage/cli_arguments.h"

namespace fwtool {

// The options of sboot, eboot and nk.
std::span<const OptionDef> ImageOptionDefs();
// The options of package.
std::span<const OptionDef> PackageOptionDefs();

// fwimage sboot|eboot|nk OUT: writes one image file and says so on out; the exit
// status, with the reason on err. Throws UsageError.
int BuildImageCommand(ImageType type, const Options& options, std::ostream& out, std::ostream& err);

// fwimage package OUT: reads the parts, writes one package and says so on out;
// the exit status, with the reason on err. Throws UsageError.
int BuildPackageCommand(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace fwtool
