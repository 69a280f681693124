#include "verify/release_seal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/auditor_test_support.h"
#include "testing/test_support.h"

namespace auditor {
namespace {

using testing_support::TempDir;

struct Shape {
  const char* what;
  int mode;
  int ipl;
  std::vector<std::string> files;  // each holds its own name; a name ending in '/' is a folder
};

void Build(const TempDir& dir, const Shape& shape) {
  for (const std::string& name : shape.files) {
    if (name.back() == '/') {
      dir.MakeDir(name.substr(0, name.size() - 1));
    } else {
      dir.Write(name, "content of " + name);
    }
  }
}

// Seals dir as a folder in mode/ipl; the refusal, or "" when written.
std::string Seal(const TempDir& dir, int mode, int ipl, bool force = false, const std::string& name = "md5cs.txt") {
  const SealPlan plan = PlanSeal(dir.path(), AuditorState{mode, ipl, true}, name, force);
  if (!plan.refusal.empty()) return plan.refusal;
  std::string error;
  EXPECT_TRUE(WriteSeal(dir.path(), plan, name, force, error)) << error;
  return "";
}

VerifyResult Verify(const TempDir& dir, int mode, int ipl) {
  testing_support::IgnoredControlTexts dialog;
  AuditorState state{mode, ipl, true};
  return RunVerification(dialog, state, dir.path(), nullptr);
}

TEST(Seal, EveryFolderShapeSealedVerifies) {
  const Shape shapes[] = {
      {"separate images", 0, 0, {"NK.out", "EB.out", "SB.out", "FirmLoader.exe", "readme.txt", "docs/"}},
      {"separate images with IPL", 0, 1, {"NK.out", "EB.out", "SB.out", "IPL.out", "FirmLoader.exe"}},
      {"download updater", 0, 0, {"nk.OUT", "EB.out", "SB.out", "DLFirmLoader.exe"}},
      {"package", 1, 0, {"TZ480.PFU", "FirmLoader.exe", "NK.out"}},
      {"merged .out image: the download label", 1, 0, {"QUILLBOX.out", "FirmLoader.exe"}},
      {"merged image and IPL image", 1, 1, {"TZ480.PFU", "IPL.out", "FirmLoader.exe"}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    TempDir dir;
    Build(dir, shape);
    EXPECT_EQ(Seal(dir, shape.mode, shape.ipl), "");
    EXPECT_EQ(Verify(dir, shape.mode, shape.ipl), 0) << dir.Read("md5cs.txt");
    // Resealing replaces the manifest with --force only.
    EXPECT_EQ(Seal(dir, shape.mode, shape.ipl), "a manifest exists already: md5cs.txt (--force replaces it)");
    EXPECT_EQ(Seal(dir, shape.mode, shape.ipl, true), "");
    EXPECT_EQ(Verify(dir, shape.mode, shape.ipl), 0);
  }
}

TEST(Seal, ManifestHoldsOneLineASlotInLabelOrder) {
  TempDir dir;
  Build(dir, {"", 1, 0, {"QU_TZ480.out", "FirmLoader.exe"}});
  ASSERT_EQ(Seal(dir, 1, 0), "");
  testing_support::IgnoredControlTexts dialog;
  AuditorState state{1, 0, true};
  RunOutcome outcome;
  RunVerification(dialog, state, dir.path(), nullptr, outcome);
  EXPECT_EQ(dir.Read("md5cs.txt"), "MERGED : " + outcome.computed[SlotIndex(ImageSlot::MergedImage)] +
                                       "\r\nDLFirmLoader : " + outcome.computed[SlotIndex(ImageSlot::Updater)] +
                                       "\r\n");
}

TEST(Seal, RefusesAndWritesNothing) {
  struct Case {
    const char* what;
    Shape shape;
    bool force;
    std::string refusal;
  };
  const Case cases[] = {
      {"another manifest, even with --force",
       {"", 0, 0, {"NK.out", "md5cs_old.txt"}},
       true,
       "a manifest exists already: md5cs_old.txt (a run would read it too)"},
      {"a manifest that is a folder",
       {"", 0, 0, {"NK.out", "md5cs.txt/"}},
       false,
       "a manifest exists already: md5cs.txt (--force replaces it)"},
      {"two kernel images", {"", 0, 0, {"NK.out", "EB.out", "NK.out.out"}}, false, "two files claim the kernel slot"},
      {"package and merged image", {"", 1, 0, {"TZ480.PFU", "QU.out"}}, false, "two files claim the merged slot"},
      {"nothing to seal",
       {"", 0, 0, {"readme.txt", "TZ480.PFU"}},
       false,
       "no file of any slot the folder's mode compares"},
      {"image that cannot be read", {"", 0, 0, {"EB.out", "NK.out/"}}, false, "cannot read NK.out: Access to "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Build(dir, c.shape);
    const std::string refusal = Seal(dir, c.shape.mode, c.shape.ipl, c.force);
    EXPECT_EQ(refusal.substr(0, c.refusal.size()), c.refusal);
    if (c.refusal.starts_with("two files")) {
      // Both names, in listing order.
      EXPECT_NE(refusal.find(c.shape.files[0]), std::string::npos);
      EXPECT_NE(refusal.find(c.shape.files[c.shape.files.size() - 1]), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::is_regular_file(dir.Join("md5cs.txt")));
  }
}

TEST(Seal, FolderThatCannotBeListedIsRefused) {
  TempDir dir;
  const SealPlan plan = PlanSeal(dir.Join("missing"), AuditorState{}, kDefaultManifestName, false);
  EXPECT_EQ(plan.refusal.substr(0, 29), "the folder cannot be listed: ");
  EXPECT_GT(plan.refusal.size(), 29u) << "the system's reason";
}

}  // namespace
}  // namespace auditor
