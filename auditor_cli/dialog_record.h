// The main dialog's texts as the command-line auditor keeps them: what a fresh
// dialog shows, then whatever a run writes.
#pragma once

#include <array>
#include <map>
#include <string>

#include "verify/control_ids.h"
#include "verify/control_texts.h"

namespace auditor {

// The twelve edit fields of the main dialog, in id order.
constexpr std::array<int, 12> kEditFieldIds = {ids::KernelUpper, ids::EbootUpper, ids::SbootUpper,  ids::UpdaterUpper,
                                               ids::KernelLower, ids::EbootLower, ids::SbootLower,  ids::UpdaterLower,
                                               ids::IplUpper,    ids::IplLower,   ids::MergedUpper, ids::MergedLower};

class DialogRecord : public ControlTexts {
 public:
  // Empty fields and the group box 1011 captioned "FIRMLOADER", as the dialog starts.
  DialogRecord();
  void SetControlText(int id, const std::string& text) override;
  // The current text of control id (empty for one never set).
  const std::string& Text(int id) const;

 private:
  std::map<int, std::string> texts_;
};

}  // namespace auditor
