// Image_Auditor's application object: runs the main dialog once and ends.
#pragma once

#include "dlgfw/app.h"

namespace auditor {

class CImgSealApp : public CWinApp {
 public:
  CImgSealApp();
  ~CImgSealApp() override;

  // One entry: the framework's Help command goes to the default Help handler.
  std::span<const AppCommandEntry> GetMessageMap() const override;
  // Runs the main dialog modally and returns FALSE, so the program ends when it closes.
  BOOL InitInstance() override;
};

}  // namespace auditor
