// What the verification engine needs of a dialog: setting a control's text by id.
#pragma once

#include <string>

namespace auditor {

class ControlTexts {
 public:
  virtual ~ControlTexts() = default;
  // Sets the text of the control with this id (edit field or group-box caption).
  virtual void SetControlText(int id, const std::string& text) = 0;
};

}  // namespace auditor
