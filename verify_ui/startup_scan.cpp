// The main dialog's start-up scan and the control states that follow from it.
#include "verify_ui/startup_scan.h"

#include <memory>

#include "platform/files/file_source.h"
#include "verify/control_ids.h"
#include "verify/name_parts.h"

namespace auditor {

// Each test only ever writes 1 and never clears a flag, so the final flags do not depend on the
// order of the names. Each name is matched in an all-lower and an all-upper spelling.
void ScanStartupName(std::string_view name, AuditorState& state) {
  if (NameEnds(name, "pfu") || NameEnds(name, "PFU")) state.verifyMode = 1;
  if (NameBegins(name, "ipl") || NameBegins(name, "IPL")) state.iplPresent = 1;
  if (NameBegins(name, "quillbox") || NameBegins(name, "QUILLBOX")) state.verifyMode = 1;
}

void RunStartupScan(const std::string& dir, AuditorState& state, StartupFindings* findings,
                    platform::FileSource& files) {
  const std::unique_ptr<platform::FolderListing> listing = files.ListFolder(dir);
  std::string name;
  while (listing->Next(name)) {
    // The snapshot lets the loop see whether this particular name changed a flag; the empty()
    // checks then keep only the first name that did.
    const AuditorState before = state;
    ScanStartupName(name, state);
    // Flags are still updated for every name when findings is null; only the recording is skipped.
    if (findings == nullptr) continue;
    if (state.verifyMode != before.verifyMode && findings->mergedBy.empty()) findings->mergedBy = name;
    if (state.iplPresent != before.iplPresent && findings->iplBy.empty()) findings->iplBy = name;
  }
}

std::vector<std::string> StartupNotes(const StartupFindings& findings) {
  std::vector<std::string> notes;
  if (!findings.mergedBy.empty()) notes.push_back("merged-image mode, set by the name " + findings.mergedBy);
  if (!findings.iplBy.empty()) notes.push_back("an IPL image is expected, set by the name " + findings.iplBy);
  return notes;
}

int RadioCheckedAtStartup(const AuditorState& state) {
  // Any verifyMode other than 1 counts as separate mode.
  return state.verifyMode == 1 ? ids::RadioMerged : ids::RadioSeparate;
}

std::vector<int> ControlsDisabledAtStartup(const AuditorState& state) {
  // Merged mode disables the separate radio and every per-image field, whatever iplPresent holds.
  if (state.verifyMode == 1) {
    return {ids::RadioSeparate, ids::KernelUpper, ids::KernelLower, ids::EbootUpper, ids::EbootLower,
            ids::SbootUpper,    ids::SbootLower,  ids::IplUpper,    ids::IplLower};
  }
  std::vector<int> disabled = {ids::RadioMerged, ids::MergedUpper, ids::MergedLower};
  // The IPL fields stay enabled only when the scan saw an IPL name.
  if (state.iplPresent == 0) {
    disabled.push_back(ids::IplUpper);
    disabled.push_back(ids::IplLower);
  }
  return disabled;
}

}  // namespace auditor
