// The behaviour of Image_Auditor's main dialog, free of any window toolkit:
// the window code hands its controls in and shows what comes back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/files/file_source.h"
#include "verify/control_ids.h"
#include "verify/verification_run.h"
#include "verify_ui/dialog_controls.h"

namespace auditor {

// The edit fields "Show result" empties before each run, in that order; the
// IPL fields 1015 and 1016 keep what an earlier run wrote.
inline constexpr std::array<int, 10> kFieldsClearedByShowResult = {
    ids::UpdaterUpper, ids::KernelUpper, ids::SbootUpper, ids::EbootUpper, ids::MergedUpper,
    ids::UpdaterLower, ids::KernelLower, ids::SbootLower, ids::EbootLower, ids::MergedLower};

// One verification of a folder, shaped like RunVerification (a fake in tests).
using VerificationRunner = std::function<VerifyResult(ControlTexts&, AuditorState&, const std::string&)>;

// The runner the program uses: RunVerification without a progress observer.
VerifyResult RunVerificationWithoutProgress(ControlTexts& dialog, AuditorState& state, const std::string& dir);

class MainDialogModel {
 public:
  // The behaviour over controls, with the process's state; run performs "Show result"'s verification.
  MainDialogModel(DialogControls& controls, AuditorState& state,
                  VerificationRunner run = RunVerificationWithoutProgress);

  // Start-up: scans dir (among files), checks the radio button of the mode found and
  // disables, in order, the controls the state rules out.
  void InitControls(const std::string& dir, platform::FileSource& files = platform::HostFiles());
  // A click on radio button 1020 sets VerifyMode to 0, on 1021 to 1; other ids change nothing.
  void OnRadioClicked(int id);
  // "Show result" up to its message box: empties the ten result fields, runs
  // the verification of dir and returns the text to show. A recognised file
  // that cannot be read leaves as CFileException, with the fields as the run left them.
  std::string OnShowResult(const std::string& dir);

 private:
  DialogControls& controls_;
  AuditorState& state_;
  VerificationRunner run_;
};

// True for the system commands that open the About box: the bits under mask 0xFFF0 equal 16.
constexpr bool IsAboutCommand(std::uintptr_t command) { return (command & 0xFFF0u) == ids::IDM_ABOUTBOX; }

// Top-left corner of the icon the minimised dialog draws.
struct IconPosition {
  int x;
  int y;
};

// The icon centred in the client area: (client - icon + 1) / 2 per axis, truncating toward zero.
constexpr IconPosition MinimisedIconPosition(int clientWidth, int clientHeight, int iconWidth, int iconHeight) {
  return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

// Red as a COLORREF (0x00BBGGRR).
inline constexpr std::uint32_t kRedText = 0x000000FF;

// The text colour a control-colour request of this control gets: red for the
// "Show result" button, none (the default colours stay) for every other control.
constexpr std::optional<std::uint32_t> TextColourFor(int controlId) {
  if (controlId == ids::ShowResult) {
    return kRedText;
  }
  return std::nullopt;
}

}  // namespace auditor
