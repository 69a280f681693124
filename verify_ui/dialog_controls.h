// What the main dialog's behaviour needs of its window: control texts, the
// check mark of a radio button, and disabling a control, all by control id.
#pragma once

#include "verify/control_texts.h"

namespace auditor {

class DialogControls : public ControlTexts {
 public:
  // Checks the radio button with this id (BM_SETCHECK with BST_CHECKED).
  virtual void SetChecked(int id) = 0;
  // Disables the control with this id.
  virtual void DisableControl(int id) = 0;
};

}  // namespace auditor
