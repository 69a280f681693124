// Names close to a release file's that a run does not compare.
#include "verify/near_names.h"

#include <array>
#include <string_view>

#include "verify/checksum_manifest.h"
#include "verify/entry_classification.h"
#include "verify/name_parts.h"

namespace auditor {

namespace {

// A release file's name, in any case: a prefix, the extensions an image of
// its kind is given in practice, and the forms a run accepts.
struct Family {
  std::string_view prefix;                     // lower case
  std::array<std::string_view, 4> extensions;  // lower case; unused ones are empty
  ImageSlot slot;
  const char* forms;
};

// Boot and OS images come as .out and .nb0 files (and raw .bin ones).
constexpr std::array<std::string_view, 4> kImageExtensions = {"out", "nb0", "bin", ""};

constexpr std::array<Family, 8> kFamilies = {{
    {"nk", kImageExtensions, ImageSlot::Kernel, "a kernel image's name begins nk or NK and ends out or OUT"},
    {"eb", kImageExtensions, ImageSlot::Eboot, "an EBOOT image's name begins eb or EB and ends out or OUT"},
    {"sb", kImageExtensions, ImageSlot::Sboot, "an SBOOT image's name begins sb or SB and ends out or OUT"},
    {"ip", kImageExtensions, ImageSlot::Ipl, "an IPL image's name begins ip or IP and ends out or OUT"},
    {"qu", kImageExtensions, ImageSlot::MergedImage, "a merged image's name begins qu or QU and ends out or OUT"},
    {"tz",
     {"pfu", "out", "nb0", "bin"},
     ImageSlot::MergedImage,
     "a firmware package's name begins tz or TZ and ends pfu or PFU"},
    {"firmloader",
     {"exe"},
     ImageSlot::Updater,
     "an updater's name begins FirmLoader or DLFirmLoad and ends exe, in exactly this case"},
    {"dlfirmload",
     {"exe"},
     ImageSlot::Updater,
     "an updater's name begins FirmLoader or DLFirmLoad and ends exe, in exactly this case"},
}};

}  // namespace

NearName ClassifyNearName(std::string_view name, int verifyMode) {
  NearName likeness;
  if (ClassifyEntry(name, verifyMode).kind != EntryClass::Skip) return likeness;

  const EntryClass other = ClassifyEntry(name, verifyMode == 0 ? 1 : 0);
  if (other.kind == EntryClass::Image) {
    likeness.kind = NearName::OtherMode;
    likeness.slot = other.slot;
    likeness.why = verifyMode == 0 ? "a merged image, which a run in separate-images mode does not compare"
                                   : "a separate image, which a run in merged-image mode does not compare";
    return likeness;
  }

  // In any case; the extension is the last three characters, as the run's rules take it.
  constexpr bool kAnyCase = true;
  for (const Family& family : kFamilies) {
    if (!NameBegins(name, family.prefix, kAnyCase)) continue;
    for (const std::string_view candidate : family.extensions) {
      if (candidate.empty() || !NameEnds(name, candidate, kAnyCase)) continue;
      likeness.kind = NearName::OtherForm;
      likeness.slot = family.slot;
      likeness.why = family.forms;
      return likeness;
    }
  }
  if (NameBegins(name, "md5cs", kAnyCase) && NameEnds(name, "txt", kAnyCase) &&
      !ChecksumManifest::IsManifestName(name)) {
    likeness.kind = NearName::ManifestForm;
    likeness.why = "a manifest's name begins md5cs and ends txt, both in lower case";
  }
  return likeness;
}

}  // namespace auditor
