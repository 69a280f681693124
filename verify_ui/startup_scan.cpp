// The main dialog's start-up scan and the control states that follow from it.
#include "verify_ui/startup_scan.h"

#include "platform/directory_listing.h"
#include "verify/control_ids.h"

namespace {

// The first n characters equal text (n = its length); shorter names never match.
bool Begins(const std::string& name, const std::string& text) {
  return name.size() >= text.size() && name.compare(0, text.size(), text) == 0;
}

// The last characters equal text; shorter names never match.
bool Ends(const std::string& name, const std::string& text) {
  return name.size() >= text.size() && name.compare(name.size() - text.size(), text.size(), text) == 0;
}

}  // namespace

void ScanStartupName(const std::string& name, AuditorState& state) {
  if (Ends(name, "pfu") || Ends(name, "PFU")) state.verifyMode = 1;
  if (Begins(name, "ipl") || Begins(name, "IPL")) state.iplPresent = 1;
  if (Begins(name, "quillbox") || Begins(name, "QUILLBOX")) state.verifyMode = 1;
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
