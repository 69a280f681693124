// The run's classification rules.
#include "verify/entry_classification.h"

#include <cstring>

#include "verify/checksum_manifest.h"

namespace {

// The last three characters; empty for a shorter name. No dot is needed before them.
std::string Extension(const std::string& name) {
  return name.size() < 3 ? std::string() : name.substr(name.size() - 3);
}

// True when the first n characters of name are exactly text (n = length of text);
// a name shorter than that never matches.
bool Begins(const std::string& name, const char* text) {
  const std::size_t n = std::strlen(text);
  return name.size() >= n && name.compare(0, n, text) == 0;
}

EntryClass ImageOf(ImageSlot slot) {
  EntryClass c;
  c.kind = EntryClass::Image;
  c.slot = slot;
  return c;
}

}  // namespace

EntryClass ClassifyEntry(const std::string& name, int verifyMode) {
  const std::string ext = Extension(name);
  const bool separate = verifyMode == 0;
  const bool merged = verifyMode == 1;

  // Rule 1: separate images.
  if ((ext == "out" || ext == "OUT") && separate) {
    if (Begins(name, "nk") || Begins(name, "NK")) return ImageOf(ImageSlot::Kernel);
    if (Begins(name, "eb") || Begins(name, "EB")) return ImageOf(ImageSlot::Eboot);
    if (Begins(name, "sb") || Begins(name, "SB")) return ImageOf(ImageSlot::Sboot);
    if (Begins(name, "ip") || Begins(name, "IP")) return ImageOf(ImageSlot::Ipl);
    return {};
  }
  // Rule 2: updater executables, lower-case extension only.
  if (ext == "exe") {
    EntryClass c = ImageOf(ImageSlot::Updater);
    if (Begins(name, "FirmLoader")) {
      c.updaterCaption = "FIRMLOADER";
      return c;
    }
    if (Begins(name, "DLFirmLoad")) {
      c.updaterCaption = "DLFIRMLOADER";
      return c;
    }
    return {};
  }
  // Rule 3: firmware packages.
  if ((ext == "pfu" || ext == "PFU") && merged) {
    if (Begins(name, "tz") || Begins(name, "TZ")) return ImageOf(ImageSlot::MergedImage);
    return {};
  }
  // Rule 4: merged .OUT images; they switch the updater to its download label.
  if ((ext == "out" || ext == "OUT") && merged) {
    if (Begins(name, "qu") || Begins(name, "QU")) {
      EntryClass c = ImageOf(ImageSlot::MergedImage);
      c.clearsStandardUpdaterLabel = true;
      return c;
    }
    return {};
  }
  // Rule 5: checksum manifests.
  if (ext == "txt") {
    if (!ChecksumManifest::IsManifestName(name)) return {};
    EntryClass c;
    c.kind = EntryClass::Manifest;
    return c;
  }
  return {};
}
