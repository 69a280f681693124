/*
 * Checks ClassifyEntry against a table of names, each in verify mode 0 (separate images) or 1
 * (merged), with the kind expected and, for images, the slot, updater caption and label flag. Rows
 * go rule by rule and mix case forms of prefixes and extensions, modes that exclude a rule, and
 * names too short for any prefix.
 */
#include "verify/entry_classification.h"

#include <gtest/gtest.h>

#include <string>

namespace auditor {

namespace {

// One row of the table; slot, caption and clears have defaults so that Skip and Manifest rows can
// leave them out.
struct Case {
  const char* name;
  int mode;
  EntryClass::Kind kind;
  ImageSlot slot = ImageSlot::Kernel;
  const char* caption = nullptr;
  bool clears = false;
};

constexpr auto Skip = EntryClass::Skip;
constexpr auto Image = EntryClass::Image;
constexpr auto Manifest = EntryClass::Manifest;

TEST(ClassifyEntry, RulesInOrder) {
  // NKout passes because the extension is just the last three characters, while Nk.out fails
  // because a prefix matches only all in lower or all in upper case; QU.out in mode 0 is skipped
  // because rule 1 already decides every .out name in that mode.
  const Case cases[] = {
      // Rule 1: separate images, both case forms of extension and prefix only.
      {"NK.out", 0, Image, ImageSlot::Kernel},
      {"nk.OUT", 0, Image, ImageSlot::Kernel},
      {"NKout", 0, Image, ImageSlot::Kernel},
      {"NK_TZ480_v1.8.out", 0, Image, ImageSlot::Kernel},
      {"Nk.out", 0, Skip},
      {"NK.Out", 0, Skip},
      {"EB.out", 0, Image, ImageSlot::Eboot},
      {"eboot.OUT", 0, Image, ImageSlot::Eboot},
      {"SB.OUT", 0, Image, ImageSlot::Sboot},
      {"sb.out", 0, Image, ImageSlot::Sboot},
      {"IPL.out", 0, Image, ImageSlot::Ipl},
      {"IPx.out", 0, Image, ImageSlot::Ipl},
      {"ip.out", 0, Image, ImageSlot::Ipl},
      {"QU.out", 0, Skip},
      {"out", 0, Skip},
      {"NK.nb0", 0, Skip},
      // Rule 2: updaters in any mode, lower-case "exe" only, 10-character prefixes.
      {"FirmLoader.exe", 0, Image, ImageSlot::Updater, "FIRMLOADER"},
      {"FirmLoader_v1.8.0.exe", 1, Image, ImageSlot::Updater, "FIRMLOADER"},
      {"DLFirmLoader.exe", 0, Image, ImageSlot::Updater, "DLFIRMLOADER"},
      {"DLFirmLoadXYZexe", 1, Image, ImageSlot::Updater, "DLFIRMLOADER"},
      {"firmloader.exe", 0, Skip},
      {"FIRMLOADER.exe", 1, Skip},
      {"FirmLoader.EXE", 0, Skip},
      {"FirmLoad.exe", 0, Skip},
      // Rule 3: packages in merged mode only.
      {"TZ480.PFU", 1, Image, ImageSlot::MergedImage},
      {"tz.pfu", 1, Image, ImageSlot::MergedImage},
      {"Tz.pfu", 1, Skip},
      {"TZ480.PFU", 0, Skip},
      {"TZ480.Pfu", 1, Skip},
      // Rule 4: merged .OUT images clear the standard updater label.
      {"QU.out", 1, Image, ImageSlot::MergedImage, nullptr, true},
      {"quillbox.OUT", 1, Image, ImageSlot::MergedImage, nullptr, true},
      {"NK.out", 1, Skip},
      {"IPL.out", 1, Skip},
      // Rule 5: manifests in any mode.
      {"md5cs.txt", 0, Manifest},
      {"md5cs_v2.txt", 1, Manifest},
      {"MD5CS.TXT", 0, Skip},
      {"md5cs.TXT", 0, Skip},
      {"readme.txt", 0, Skip},
      // Nothing else, and nothing shorter than a prefix.
      {".", 0, Skip},
      {"..", 1, Skip},
      {"NK", 0, Skip},
      {"", 0, Skip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(c.mode));
    const EntryClass got = ClassifyEntry(c.name, c.mode);
    EXPECT_EQ(got.kind, c.kind);
    // Slot, caption and flag are compared only for images; EXPECT_STREQ counts two null pointers
    // as equal, so rows that are not updaters expect nullptr.
    if (c.kind == Image) {
      EXPECT_EQ(got.slot, c.slot);
      EXPECT_STREQ(got.updaterCaption, c.caption);
      EXPECT_EQ(got.clearsStandardUpdaterLabel, c.clears);
    }
  }
}

}  // namespace

}  // namespace auditor
