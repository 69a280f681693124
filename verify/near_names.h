// Names close to a release file's or a manifest's that a run nevertheless
// does not compare or read: another mode's image, another case or extension.
// They explain a result and never change it.
#pragma once

#include <string>
#include <string_view>

#include "verify/image_slot.h"

namespace auditor {

struct NearName {
  enum Kind {
    None,          // not close to a release file's name, or compared as it is
    OtherMode,     // a release file of the other mode, which this mode's run skips
    OtherForm,     // a release file's name in another case or with another extension
    ManifestForm,  // a manifest's name in another case
  };
  Kind kind = None;
  ImageSlot slot = ImageSlot::Kernel;  // for OtherMode and OtherForm: the slot the name is close to
  std::string why;                     // why it is not compared (or not read), in a few words
};

// How close name comes to a release file's or a manifest's name that a run
// in verifyMode recognises; None for every name the run recognises.
NearName ClassifyNearName(std::string_view name, int verifyMode);

}  // namespace auditor
