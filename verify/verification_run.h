// One verification run over Image_Auditor's working directory.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/files/file_source.h"
#include "verify/control_texts.h"
#include "verify/digest_progress.h"
#include "verify/file_digester.h"
#include "verify/image_slot.h"
#include "verify/near_names.h"
#include "verify/verify_result.h"

namespace auditor {

// Image_Auditor's process-wide state, shared by the dialog and the runs.
struct AuditorState {
  int verifyMode = 0;                // 0 = separate images, 1 = merged image
  int iplPresent = 0;                // a name beginning "ipl"/"IPL" was seen at start-up
  bool standardUpdaterLabel = true;  // "FirmLoader :" while set, "DLFirmLoader :" once cleared
};

// Verifies workingDirectory: digests every recognised file, reads every
// manifest, writes both sides into the dialog's fields and returns the first
// failure in comparison order (0 when all match). A recognised file that
// cannot be opened or read leaves as CFileException.
VerifyResult RunVerification(ControlTexts& dialog, AuditorState& state, const std::string& workingDirectory,
                             DigestProgress* progress = nullptr);

// How one slot fared in a run's comparison.
enum class SlotVerdict {
  NotCompared,  // not part of the mode's comparison (or the IPL slot was skipped), or no comparison took place
  Matches,      // computed text equals the expected text
  Differs,      // computed text differs from the expected text
  NotFound,     // no file of the slot was digested
};

// A manifest a run loaded: its name in the folder and its text.
struct LoadedManifest {
  std::string name;
  std::string text;
};

// A name the run met that comes close to a release file's or a manifest's, but is not compared or read.
struct NearNameMet {
  std::string name;
  NearName likeness;
};

// What a run leaves besides its result: whether it listed the folder, the run's
// own slot texts and each slot's verdict, and where each text came from.
struct RunOutcome {
  bool listed = false;    // the working directory could be listed
  std::string listError;  // the system's reason when it could not
  bool compared = false;  // false when the run ended (result 1) or was abandoned before comparing
  std::array<std::string, kImageSlotCount> computed;
  std::array<std::string, kImageSlotCount> expected;
  std::array<SlotVerdict, kImageSlotCount> verdicts{};
  // Per slot: the name of the file digested last (empty: none) and the names of
  // the slot's files digested before it, in listing order.
  std::array<std::string, kImageSlotCount> files;
  std::array<std::vector<std::string>, kImageSlotCount> passedOver;
  // Per slot: the label the expected text was last asked under and the manifest that gave it.
  std::array<std::string, kImageSlotCount> labels;
  std::array<std::string, kImageSlotCount> expectedFrom;
  std::vector<LoadedManifest> manifests;  // every manifest loaded, in listing order
  std::vector<NearNameMet> nearNames;     // in listing order, each once
  std::string failedManifest;             // the manifest that could not be loaded (the run ended there)
  std::string manifestError;              // why, in a few words
};

// The label a run in this state asks the manifest for the slot: the updater's
// depends on StandardUpdaterLabel.
const char* LabelFor(ImageSlot slot, const AuditorState& state);

// RunVerification that also fills outcome, as far as the run got, reading the folder
// from files. Every slot the mode compares gets its own verdict, also those after the
// first failure. Each recognised file is digested by digester when one is given (it
// may take more from the same read), else by CMD5Checksum alone.
VerifyResult RunVerification(ControlTexts& dialog, AuditorState& state, const std::string& workingDirectory,
                             DigestProgress* progress, RunOutcome& outcome, FileDigester* digester = nullptr,
                             platform::FileSource& files = platform::HostFiles());

}  // namespace auditor
