/*
 * Keeps each control's text in a map keyed by id, starting with the fresh dialog's group caption;
 * unset ids read as empty.
 */
#include "auditor_cli/dialog_record.h"

namespace auditor {

DialogRecord::DialogRecord() { texts_[ids::UpdaterGroup] = "FIRMLOADER"; }

void DialogRecord::SetControlText(int id, const std::string& text) { texts_[id] = text; }

const std::string& DialogRecord::Text(int id) const {
  // The static empty string lets Text return a reference even for ids never set.
  static const std::string kEmpty;
  const auto it = texts_.find(id);
  return it == texts_.end() ? kEmpty : it->second;
}

}  // namespace auditor
