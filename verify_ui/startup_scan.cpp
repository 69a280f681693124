// The main dialog's start-up scan and the control states that follow from it.
#include "verify_ui/startup_scan.h"

#include "platform/files/directory_listing.h"
#include "verify/control_ids.h"

namespace auditor {

void ScanStartupName(const std::string& name, AuditorState& state) {
  if (name.ends_with("pfu") || name.ends_with("PFU")) state.verifyMode = 1;
  if (name.starts_with("ipl") || name.starts_with("IPL")) state.iplPresent = 1;
  if (name.starts_with("quillbox") || name.starts_with("QUILLBOX")) state.verifyMode = 1;
}

void RunStartupScan(const std::string& dir, AuditorState& state) {
  platform::DirectoryListing listing(dir);
  std::string name;
  while (listing.Next(name)) ScanStartupName(name, state);
}

int RadioCheckedAtStartup(const AuditorState& state) {
  return state.verifyMode == 1 ? ids::RadioMerged : ids::RadioSeparate;
}

std::vector<int> ControlsDisabledAtStartup(const AuditorState& state) {
  if (state.verifyMode == 1) {
    return {ids::RadioSeparate, ids::KernelUpper, ids::KernelLower, ids::EbootUpper, ids::EbootLower,
            ids::SbootUpper,    ids::SbootLower,  ids::IplUpper,    ids::IplLower};
  }
  std::vector<int> disabled = {ids::RadioMerged, ids::MergedUpper, ids::MergedLower};
  if (state.iplPresent == 0) {
    disabled.push_back(ids::IplUpper);
    disabled.push_back(ids::IplLower);
  }
  return disabled;
}

}  // namespace auditor
