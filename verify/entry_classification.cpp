// The run's classification rules.
#include "verify/entry_classification.h"

#include "verify/checksum_manifest.h"
#include "verify/name_parts.h"

namespace auditor {

namespace {

// True when name begins with one of the two case forms of a prefix; a name
// shorter than the prefix never matches.
[[gnu::always_inline]] inline bool Begins(std::string_view name, std::string_view lower, std::string_view upper) {
  return NameBegins(name, lower) || NameBegins(name, upper);
}

EntryClass ImageOf(ImageSlot slot) {
  EntryClass c;
  c.kind = EntryClass::Image;
  c.slot = slot;
  return c;
}

}  // namespace

EntryClass ClassifyEntry(std::string_view name, int verifyMode) {
  // Extensions are the last three characters; no dot is needed before them.
  const bool outImage = NameEnds(name, "out") || NameEnds(name, "OUT");
  const bool separate = verifyMode == 0;
  const bool merged = verifyMode == 1;

  // Rule 1: separate images.
  if (outImage && separate) {
    if (Begins(name, "nk", "NK")) return ImageOf(ImageSlot::Kernel);
    if (Begins(name, "eb", "EB")) return ImageOf(ImageSlot::Eboot);
    if (Begins(name, "sb", "SB")) return ImageOf(ImageSlot::Sboot);
    if (Begins(name, "ip", "IP")) return ImageOf(ImageSlot::Ipl);
    return {};
  }
  // Rule 2: updater executables, lower-case extension only.
  if (NameEnds(name, "exe")) {
    EntryClass c = ImageOf(ImageSlot::Updater);
    if (NameBegins(name, "FirmLoader")) {
      c.updaterCaption = "FIRMLOADER";
      return c;
    }
    if (NameBegins(name, "DLFirmLoad")) {
      c.updaterCaption = "DLFIRMLOADER";
      return c;
    }
    return {};
  }
  // Rule 3: firmware packages.
  if ((NameEnds(name, "pfu") || NameEnds(name, "PFU")) && merged) {
    if (Begins(name, "tz", "TZ")) return ImageOf(ImageSlot::MergedImage);
    return {};
  }
  // Rule 4: merged .OUT images; they switch the updater to its download label.
  if (outImage && merged) {
    if (Begins(name, "qu", "QU")) {
      EntryClass c = ImageOf(ImageSlot::MergedImage);
      c.clearsStandardUpdaterLabel = true;
      return c;
    }
    return {};
  }
  // Rule 5: checksum manifests.
  if (NameEnds(name, "txt")) {
    if (!ChecksumManifest::IsManifestName(name)) return {};
    EntryClass c;
    c.kind = EntryClass::Manifest;
    return c;
  }
  return {};
}

}  // namespace auditor
