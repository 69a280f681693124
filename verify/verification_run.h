// One verification run over Image_Auditor's working directory.
#pragma once

#include <cstdint>
#include <string>

#include "verify/control_texts.h"

// The six kinds of release file a run verifies.
enum class ImageSlot { Kernel, Eboot, Sboot, Ipl, MergedImage, Updater };

// Result of a run, 0..13; see ResultText.
using VerifyResult = int;

// Image_Auditor's process-wide state, shared by the dialog and the runs.
struct AuditorState {
  int verifyMode = 0;                // 0 = separate images, 1 = merged image
  int iplPresent = 0;                // a name beginning "ipl"/"IPL" was seen at start-up
  bool standardUpdaterLabel = true;  // "FirmLoader :" while set, "DLFirmLoader :" once cleared
};

// Observer of the digests a run takes, for a progress display.
class DigestProgress {
 public:
  virtual ~DigestProgress() = default;
  // A recognised file is about to be digested.
  virtual void OnFileStart(const std::string& name, std::uint64_t size) = 0;
  // bytesDone of the current file have been digested.
  virtual void OnBytes(std::uint64_t bytesDone) = 0;
  // The current file's digest is complete (or abandoned).
  virtual void OnFileEnd() = 0;
};

// The message the dialog shows for a result ("SUCCES!!!" for 0 and any code without a text).
const char* ResultText(VerifyResult result);

// Verifies workingDirectory: digests every recognised file, reads every
// manifest, writes both sides into the dialog's fields and returns the first
// failure in comparison order (0 when all match). A recognised file that
// cannot be opened or read leaves as CFileException.
VerifyResult RunVerification(ControlTexts& dialog, AuditorState& state, const std::string& workingDirectory,
                             DigestProgress* progress = nullptr);
