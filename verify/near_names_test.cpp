/*
 * Runs ClassifyNearName over a table of names and modes and checks the kind and the why text of
 * each result. The slot is checked only where the kind names one.
 */
#include "verify/near_names.h"

#include <gtest/gtest.h>

namespace auditor {
namespace {

TEST(ClassifyNearName, NamesARunSkipsThoughTheyComeCloseToARelease) {
  // slot and why default to Kernel and empty text, so None cases need three fields, and a None
  // result must carry an empty why.
  struct Case {
    const char* name;
    int mode;
    NearName::Kind kind;
    ImageSlot slot = ImageSlot::Kernel;
    const char* why = "";
  };
  const char* kernelForms = "a kernel image's name begins nk or NK and ends out or OUT";
  const char* updaterForms = "an updater's name begins FirmLoader or DLFirmLoad and ends exe, in exactly this case";
  // The table follows the classifier's order. A name this mode takes is None, and a name the other
  // mode takes is OtherMode. Only after that do case or extension variants become OtherForm, and
  // md5cs…txt names become ManifestForm. NK.out.bak stays None because it ends in no family
  // extension. DLFIRMLOADER.exe matches the dlfirmload prefix once case is folded.
  const Case cases[] = {
      // Recognised as they are, or nothing like a release file.
      {"NK.out", 0, NearName::None},
      {"FirmLoader.exe", 1, NearName::None},
      {"md5cs.txt", 0, NearName::None},
      {"readme.txt", 0, NearName::None},
      {"nkernel_notes.txt", 0, NearName::None},
      {"NK.out.bak", 0, NearName::None},
      {"ab", 0, NearName::None},
      // Another mode's images.
      {"NK.OUT", 1, NearName::OtherMode, ImageSlot::Kernel,
       "a separate image, which a run in merged-image mode does not compare"},
      {"IPL.out", 1, NearName::OtherMode, ImageSlot::Ipl,
       "a separate image, which a run in merged-image mode does not compare"},
      {"QU_TZ480.OUT", 0, NearName::OtherMode, ImageSlot::MergedImage,
       "a merged image, which a run in separate-images mode does not compare"},
      // Another case or extension.
      {"NK.bin", 0, NearName::OtherForm, ImageSlot::Kernel, kernelForms},
      {"NK.nb0", 1, NearName::OtherForm, ImageSlot::Kernel, kernelForms},
      {"Nk.out", 0, NearName::OtherForm, ImageSlot::Kernel, kernelForms},
      {"NK.Out", 0, NearName::OtherForm, ImageSlot::Kernel, kernelForms},
      {"EBOOT.NB0", 0, NearName::OtherForm, ImageSlot::Eboot,
       "an EBOOT image's name begins eb or EB and ends out or OUT"},
      {"Sb.out", 0, NearName::OtherForm, ImageSlot::Sboot, "an SBOOT image's name begins sb or SB and ends out or OUT"},
      {"TZ480.Pfu", 0, NearName::OtherForm, ImageSlot::MergedImage,
       "a firmware package's name begins tz or TZ and ends pfu or PFU"},
      {"Qu.out", 1, NearName::OtherForm, ImageSlot::MergedImage,
       "a merged image's name begins qu or QU and ends out or OUT"},
      {"firmloader.exe", 0, NearName::OtherForm, ImageSlot::Updater, updaterForms},
      {"FirmLoader.EXE", 1, NearName::OtherForm, ImageSlot::Updater, updaterForms},
      {"DLFIRMLOADER.exe", 0, NearName::OtherForm, ImageSlot::Updater, updaterForms},
      // A manifest in capitals is never read.
      {"MD5CS.TXT", 0, NearName::ManifestForm, ImageSlot::Kernel,
       "a manifest's name begins md5cs and ends txt, both in lower case"},
      {"md5cs_v2.TXT", 1, NearName::ManifestForm, ImageSlot::Kernel,
       "a manifest's name begins md5cs and ends txt, both in lower case"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << " in mode " << c.mode);
    const NearName likeness = ClassifyNearName(c.name, c.mode);
    EXPECT_EQ(likeness.kind, c.kind);
    EXPECT_EQ(likeness.why, c.why);
    // ManifestForm and None results leave slot at its default, so it is compared only for the two
    // kinds that set it.
    if (c.kind == NearName::OtherMode || c.kind == NearName::OtherForm) {
      EXPECT_EQ(likeness.slot, c.slot);
    }
  }
}

}  // namespace
}  // namespace auditor
