// How a run recognises a directory entry: by the last three and the first few characters of its name.
#pragma once

#include <string>
#include <string_view>

#include "verify/image_slot.h"

namespace auditor {

struct EntryClass {
  enum Kind { Skip, Image, Manifest };
  Kind kind = Skip;
  ImageSlot slot = ImageSlot::Kernel;       // for Image
  const char* updaterCaption = nullptr;     // for an updater: caption of group box 1011
  bool clearsStandardUpdaterLabel = false;  // a merged .OUT image
};

// Applies the classification rules in order; the first rule whose extension and
// mode fit decides, and skips the entry when none of its prefixes matches.
EntryClass ClassifyEntry(std::string_view name, int verifyMode);

}  // namespace auditor
