/*
 * Checks that a manifest planned by PlanSeal and written to disk makes RunVerification return 0
 * for each folder shape. It also checks that resealing needs force, and that a folder a run could
 * not pass gets every refusal with nothing written. Build fills a fresh TempDir from a Shape. Seal
 * calls PlanSeal and writes the manifest only when no refusal comes back. Verify runs a
 * verification with ignored dialog texts. Each case builds its own TempDir, so no case sees
 * another's files or manifest.
 */
#include "verify/release_seal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/file_writer.h"
#include "testing/auditor_test_support.h"
#include "testing/test_support.h"

namespace auditor {
namespace {

using testing_support::TempDir;

// One folder layout, with the mode and ipl values that go into AuditorState for both sealing and
// verifying.
struct Shape {
  const char* what;
  int mode;
  int ipl;
  std::vector<std::string> files;  // each holds its own name; a name ending in '/' is a folder
};

// Every file's content is "content of " plus its name, so no two files share a digest and a slot
// given the wrong file would fail verification.
void Build(const TempDir& dir, const Shape& shape) {
  for (const std::string& name : shape.files) {
    if (name.back() == '/') {
      // A trailing '/' marks an empty folder; the slash is stripped before the folder is made.
      dir.MakeDir(name.substr(0, name.size() - 1));
    } else {
      dir.Write(name, "content of " + name);
    }
  }
}

// Seals dir as a folder in mode/ipl; the refusals, or none when written.
std::vector<std::string> Seal(const TempDir& dir, int mode, int ipl, bool force = false,
                              const std::string& mergedBy = "") {
  // The manifest name is always the default, so with force an existing md5cs.txt does not count as
  // a refusal, while any other md5cs...txt still does.
  const SealPlan plan = PlanSeal(dir.path(), AuditorState{mode, ipl, true}, kDefaultManifestName, force, mergedBy);
  if (!plan.refusals.empty()) return plan.refusals;
  std::string error;
  // Force is passed on to the write so a resealed manifest replaces the old one; a write failure
  // fails the test and prints the error text.
  EXPECT_EQ(platform::WriteFileInPlace(dir.path(), kDefaultManifestName, plan.manifest, force, error),
            platform::WriteFailure::none)
      << error;
  return {};
}

// Returns the run's result code, where 0 is success.
VerifyResult Verify(const TempDir& dir, int mode, int ipl) {
  testing_support::IgnoredControlTexts dialog;
  AuditorState state{mode, ipl, true};
  return RunVerification(dialog, state, dir.path(), nullptr);
}

using Refusals = std::vector<std::string>;

// Some shapes hold files that are not release files (readme.txt, docs/, NK.bin, Eb.out,
// ipl_notes.txt), and these must not stop sealing or verifying. The IPL shapes set ipl to 1
// whether or not an IPL image is present.
TEST(Seal, EveryFolderShapeSealedVerifies) {
  const Shape shapes[] = {
      {"separate images", 0, 0, {"NK.out", "EB.out", "SB.out", "FirmLoader.exe", "readme.txt", "docs/"}},
      {"separate images with IPL", 0, 1, {"NK.out", "EB.out", "SB.out", "IPL.out", "FirmLoader.exe"}},
      {"an IPL name but no IPL image", 0, 1, {"NK.out", "EB.out", "SB.out", "FirmLoader.exe", "ipl_notes.txt"}},
      {"download updater", 0, 0, {"nk.OUT", "EB.out", "SB.out", "DLFirmLoader.exe"}},
      {"names close to release files'", 0, 0, {"NK.out", "EB.out", "SB.out", "FirmLoader.exe", "NK.bin", "Eb.out"}},
      {"package", 1, 0, {"TZ480.PFU", "FirmLoader.exe", "readme.txt"}},
      {"merged .out image: the download label", 1, 0, {"QUILLBOX.out", "FirmLoader.exe"}},
      {"package and an IPL name", 1, 1, {"TZ480.PFU", "ipl_notes.txt", "FirmLoader.exe"}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    TempDir dir;
    Build(dir, shape);
    EXPECT_EQ(Seal(dir, shape.mode, shape.ipl), Refusals{});
    // The written manifest is printed on failure to show what the run read.
    EXPECT_EQ(Verify(dir, shape.mode, shape.ipl), 0) << dir.Read("md5cs.txt");
    // Resealing replaces the manifest with --force only.
    EXPECT_EQ(Seal(dir, shape.mode, shape.ipl), Refusals{"a manifest exists already: md5cs.txt (--force replaces it)"});
    // With force the same folder seals again, and the second verify proves the replaced manifest
    // still matches.
    EXPECT_EQ(Seal(dir, shape.mode, shape.ipl, true), Refusals{});
    EXPECT_EQ(Verify(dir, shape.mode, shape.ipl), 0);
  }
}

// The expected text is built from the digests the run itself computed, so only the line layout and
// order are checked here. In mode 1 the updater's line carries the label DLFirmLoader even though
// the file is FirmLoader.exe.
TEST(Seal, ManifestHoldsOneLineASlotInLabelOrder) {
  TempDir dir;
  Build(dir, {"", 1, 0, {"QU_TZ480.out", "FirmLoader.exe"}});
  ASSERT_EQ(Seal(dir, 1, 0), Refusals{});
  testing_support::IgnoredControlTexts dialog;
  AuditorState state{1, 0, true};
  RunOutcome outcome;
  RunVerification(dialog, state, dir.path(), nullptr, outcome);
  EXPECT_EQ(dir.Read("md5cs.txt"), "MERGED : " + outcome.computed[SlotIndex(ImageSlot::MergedImage)] +
                                       "\r\nDLFirmLoader : " + outcome.computed[SlotIndex(ImageSlot::Updater)] +
                                       "\r\n");
}

// Every folder a run could not pass (or would pass without comparing a file
// it holds) is refused with every reason, each saying what to do; nothing is written.
TEST(Seal, RefusesWhatWouldNotVerifyWithEveryReason) {
  struct Case {
    Shape shape;
    bool force;
    // A refusal is matched by prefix only, because several end in system text or file lists.
    Refusals starts;  // the beginning of each refusal, in order
    std::string mergedBy = "";
  };
  // The shared opening of every separate-images refusal about a missing slot.
  const std::string separate = "a run of a separate-images folder needs ";
  const Case cases[] = {
      {{"another manifest, even with --force", 0, 0, {"NK.out", "EB.out", "SB.out", "FirmLoader.exe", "md5cs_old.txt"}},
       true,
       {"a manifest exists already: md5cs_old.txt (a run would read it too: remove or rename it)"}},
      {{"a manifest that is a folder", 0, 0, {"NK.out", "EB.out", "SB.out", "FirmLoader.exe", "md5cs.txt/"}},
       false,
       {"a manifest exists already: md5cs.txt (--force replaces it)"}},
      {{"separate images without an updater", 0, 0, {"NK.OUT", "EBOOT.OUT", "SBOOT.OUT"}},
       false,
       {separate + "an updater (FirmLoader*exe or DLFirmLoad*exe), and the folder has none: add it, then seal again"}},
      {{"nothing to seal", 0, 0, {"readme.txt", "firmloader.exe"}},
       false,
       {separate + "a kernel image (nk*out or NK*OUT), an EBOOT image (eb*out or EB*OUT), an SBOOT image (sb*out or "
                   "SB*OUT) and an updater (FirmLoader*exe or DLFirmLoad*exe), and the folder has none: add them"}},
      {{"a package without an updater", 1, 0, {"TZ480.PFU"}},
       false,
       {"a run of a merged-image folder needs an updater"}},
      {{"separate images beside a package", 1, 0, {"TZ480.PFU", "FirmLoader.exe", "NK.OUT"}},
       false,
       {"NK.OUT is a separate image, which a run does not compare in a merged-image folder (the name TZ480.PFU makes "
        "the folder one): move it or the merged image to a folder of its own, then seal again"},
       "TZ480.PFU"},
      {{"a merged image beside separate images", 0, 0, {"NK.out", "EB.out", "SB.out", "FirmLoader.exe", "QU_1.OUT"}},
       false,
       {"QU_1.OUT is a merged image, which a run does not compare in a separate-images folder (merged-image mode "
        "needs a name ending in pfu or PFU or beginning with quillbox or QUILLBOX): move it"}},
      {{"an IPL image no name announces", 0, 0, {"NK.out", "EB.out", "SB.out", "FirmLoader.exe", "IPx.out"}},
       false,
       {"IPx.out is an IPL image, but no name in the folder begins with ipl or IPL"}},
      {{"two kernel images", 0, 0, {"NK.out", "EB.out", "SB.out", "FirmLoader.exe", "NK.out.out"}},
       false,
       {"two files claim the kernel slot: "}},
      {{"image that cannot be read", 0, 0, {"NK.out/", "EB.out", "SB.out", "FirmLoader.exe"}},
       false,
       {"cannot read NK.out: Access to "}},
      {{"several reasons at once", 1, 0, {"TZ480.PFU", "TZ481.PFU", "EB.out", "md5cs_1.txt"}},
       false,
       {"a manifest exists already: md5cs_1.txt", "a run of a merged-image folder needs an updater",
        "EB.out is a separate image", "two files claim the merged slot: "}},
  };
  // Each case seals with its own force and mergedBy. The case then checks the refusal count, each
  // refusal's prefix, and that each refusal ends in an instruction.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape.what);
    TempDir dir;
    Build(dir, c.shape);
    const Refusals refusals = Seal(dir, c.shape.mode, c.shape.ipl, c.force, c.mergedBy);
    ASSERT_EQ(refusals.size(), c.starts.size()) << ::testing::PrintToString(refusals);
    for (std::size_t i = 0; i < refusals.size(); ++i) {
      EXPECT_EQ(refusals[i].substr(0, c.starts[i].size()), c.starts[i]);
      // A refusal must end in "then seal again" or a closing parenthesis, unless it is a read
      // failure, whose end is the system's text.
      EXPECT_TRUE(refusals[i].ends_with("then seal again") || refusals[i].ends_with(")") ||
                  refusals[i].starts_with("cannot read"))
          << refusals[i];
    }
    // The check uses is_regular_file rather than exists because in one case md5cs.txt is a folder
    // the test made itself.
    EXPECT_FALSE(std::filesystem::is_regular_file(dir.Join("md5cs.txt")));
  }
}

TEST(Seal, FolderThatCannotBeListedIsRefused) {
  TempDir dir;
  const SealPlan plan = PlanSeal(dir.Join("missing"), AuditorState{}, kDefaultManifestName, false);
  ASSERT_EQ(plan.refusals.size(), 1u);
  // 29 is the length of "the folder cannot be listed: "; whatever follows it is the system's
  // reason, which must not be empty.
  EXPECT_EQ(plan.refusals[0].substr(0, 29), "the folder cannot be listed: ");
  EXPECT_GT(plan.refusals[0].size(), 29u) << "the system's reason";
}

}  // namespace
}  // namespace auditor
