// The behaviour of Image_Auditor's main dialog.
#include "verify_ui/main_dialog_model.h"

#include <utility>

#include "verify/result_text.h"
#include "verify_ui/startup_scan.h"

namespace auditor {

// Passes only these four arguments, so RunVerification's remaining parameters keep their defaults.
VerifyResult RunVerificationWithoutProgress(ControlTexts& dialog, AuditorState& state, const std::string& dir) {
  return RunVerification(dialog, state, dir, nullptr);
}

MainDialogModel::MainDialogModel(DialogControls& controls, AuditorState& state, VerificationRunner run)
    : controls_(controls), state_(state), run_(std::move(run)) {}

// The scan fills state_ first, because both the checked radio button and the disabled controls are
// derived from it.
void MainDialogModel::InitControls(const std::string& dir, platform::FileSource& files) {
  RunStartupScan(dir, state_, nullptr, files);
  controls_.SetChecked(RadioCheckedAtStartup(state_));
  for (const int id : ControlsDisabledAtStartup(state_)) {
    controls_.DisableControl(id);
  }
}

void MainDialogModel::OnRadioClicked(int id) {
  if (id == ids::RadioSeparate) {
    state_.verifyMode = 0;
  } else if (id == ids::RadioMerged) {
    state_.verifyMode = 1;
  }
}

// Clears the ten fields before running, so a run that stops early or throws shows no text from an
// earlier run in them; the IPL fields are not cleared.
std::string MainDialogModel::OnShowResult(const std::string& dir) {
  for (const int id : kFieldsClearedByShowResult) {
    controls_.SetControlText(id, "");
  }
  return ResultText(run_(controls_, state_, dir));
}

}  // namespace auditor
