// The folders one image-auditor command checks, in the order it checks them,
// and the arguments and folders that fail before any check: a DIR that is not
// a folder, a folder the search under a DIR cannot enter.
#pragma once

#include <string>
#include <vector>

#include "auditor_cli/cli_options.h"
#include "auditor_cli/exit_status.h"

namespace auditor {

// One thing a command checks: a folder, or what stood in for one and failed.
struct CheckTarget {
  std::string folder;              // absolute path of the folder to verify (or seal); empty after an error
  std::string manifestName;        // --seal: the name to write
  std::vector<std::string> notes;  // what was made of the argument (a manifest named instead of its folder)
  std::string shown;               // for an error: how the error names the argument or folder
  std::string error;               // for an error: what is wrong ("No such file or directory")
  int status = 0;                  // for an error: the exit status it gives
};

// folder as an absolute path, as the dialog's working directory would be: a
// relative one is taken from the current folder.
std::string AbsoluteFolder(const std::string& folder);

// What options.folders stand for (none: the current folder), in the order
// given. A DIR that names a manifest file stands for its folder, with a note;
// with --seal, also one that names a manifest not written yet, whose name is
// then the one to write. With --recursive each DIR stands for every folder under
// it (itself included) that holds a manifest or a release file, and for every
// folder that could not be searched, in sorted order; a DIR with none stands
// for itself. With --seal, a folder named twice is checked once.
std::vector<CheckTarget> TargetsToCheck(const CliOptions& options);

}  // namespace auditor
