// The main dialog's start-up scan of the working directory and the control
// states that follow from it. Toolkit-free: shared by the dialog and the
// command-line auditor.
#pragma once

#include <string>
#include <vector>

#include "verify/verification_run.h"

namespace auditor {

// Applies the three start-up name tests to one directory entry name; only ever sets flags.
void ScanStartupName(const std::string& name, AuditorState& state);

// Lists dir and applies ScanStartupName to every entry; an unlistable folder changes nothing.
void RunStartupScan(const std::string& dir, AuditorState& state);

// The radio button the dialog checks after the scan: 1021 in merged-image mode, else 1020.
int RadioCheckedAtStartup(const AuditorState& state);

// The controls the dialog disables after the scan, in the order it disables them.
std::vector<int> ControlsDisabledAtStartup(const AuditorState& state);

}  // namespace auditor
