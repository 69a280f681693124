// The main dialog's start-up scan of the working directory and the control
// states that follow from it. Toolkit-free: shared by the dialog and the
// command-line auditor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_source.h"
#include "verify/verification_run.h"

namespace auditor {

// Applies the three start-up name tests to one directory entry name; only ever sets flags.
void ScanStartupName(std::string_view name, AuditorState& state);

// The first names that set the scan's flags (empty: none did).
struct StartupFindings {
  std::string mergedBy;  // set merged-image mode
  std::string iplBy;     // made the folder expect an IPL image
};

// Lists dir in files and applies ScanStartupName to every entry; an unlistable
// folder changes nothing. Records the names that set the flags in findings, if given.
void RunStartupScan(const std::string& dir, AuditorState& state, StartupFindings* findings = nullptr,
                    platform::FileSource& files = platform::HostFiles());

// One note per name in findings, saying which name set which flag.
std::vector<std::string> StartupNotes(const StartupFindings& findings);

// The radio button the dialog checks after the scan: 1021 in merged-image mode, else 1020.
int RadioCheckedAtStartup(const AuditorState& state);

// The controls the dialog disables after the scan, in the order it disables them.
std::vector<int> ControlsDisabledAtStartup(const AuditorState& state);

}  // namespace auditor
