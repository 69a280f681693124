/*
 * Tests the start-up scan: ScanStartupName over lists of names, and RunStartupScan on a real
 * temporary folder and on in-memory folders whose listing order is fixed. They also check that the
 * first name to set each flag is recorded and how StartupNotes phrases it. Finally they check the
 * radio and disable list the dialog derives from each flag combination.
 */
#include "verify_ui/startup_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/memory_files.h"
#include "testing/test_support.h"

namespace auditor {

namespace {

// The names are fed in order into one state, so a case can combine names that set different flags.
struct ScanCase {
  std::vector<std::string> names;
  int verifyMode;
  int iplPresent;
};

TEST(ScanStartupName, NameTestsOnlyEverSetFlags) {
  // "pfu" alone matches because the suffix test covers the whole name; "quillbo" and "ip" are too
  // short; "IPLTZ.PFU" sets both flags from one name; mixed case like "image.Pfu" sets nothing.
  const ScanCase cases[] = {
      {{"image.PFU"}, 1, 0},
      {{"image.pfu"}, 1, 0},
      {{"pfu"}, 1, 0},
      {{"image.Pfu"}, 0, 0},
      {{"quillbox"}, 1, 0},
      {{"QUILLBOX_2.out"}, 1, 0},
      {{"QuillBox.out"}, 0, 0},
      {{"quillbo"}, 0, 0},
      {{"IPL.nb0"}, 0, 1},
      {{"ipl_x.out"}, 0, 1},
      {{"Ipl.out"}, 0, 0},
      {{"ip"}, 0, 0},
      {{"IPLTZ.PFU"}, 1, 1},
      {{"TZ480.PFU", "IPL.out"}, 1, 1},
      {{"TZ480.PFU", "NK.out", "readme.txt"}, 1, 0},
      {{".", ".."}, 0, 0},
      {{"NK.out", "EB.out", "md5cs.txt"}, 0, 0},
  };
  for (const ScanCase& c : cases) {
    AuditorState state;
    std::string trace;
    for (const std::string& name : c.names) {
      ScanStartupName(name, state);
      trace += name + " ";
    }
    // The trace is built in the loop and attached afterwards, so a failure lists every name of the
    // case.
    SCOPED_TRACE(trace);
    EXPECT_EQ(state.verifyMode, c.verifyMode);
    EXPECT_EQ(state.iplPresent, c.iplPresent);
    // The scan never touches this field, so it keeps its true default.
    EXPECT_TRUE(state.standardUpdaterLabel);
  }
}

TEST(RunStartupScan, ExaminesEveryEntryFoldersIncluded) {
  testing_support::TempDir dir;
  // A folder named release.pfu sets merged mode, which shows that folders are scanned as well as
  // files.
  dir.MakeDir("release.pfu");
  dir.Write("IPL.nb0", "x");
  AuditorState state;
  RunStartupScan(dir.path(), state);
  EXPECT_EQ(state.verifyMode, 1);
  EXPECT_EQ(state.iplPresent, 1);
}

TEST(RunStartupScan, NamesWhatSetEachFlag) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::string mergedBy;
    std::string iplBy;
    std::vector<std::string> notes;
  };
  // In the last case IPL.out is listed first but sets only the IPL flag, so TZ480.PFU becomes
  // mergedBy; the later ipl_readme.txt and quillbox.txt change nothing and are not recorded.
  const Case cases[] = {
      {"stray package name",
       {"NK.out", "release_notes.pfu"},
       "release_notes.pfu",
       "",
       {"merged-image mode, set by the name release_notes.pfu"}},
      {"IPL readme",
       {"ipl_readme.txt", "NK.out"},
       "",
       "ipl_readme.txt",
       {"an IPL image is expected, set by the name ipl_readme.txt"}},
      {"merged .out image and IPL image",
       {"QUILLBOX.out", "IPL.out"},
       "QUILLBOX.out",
       "IPL.out",
       {"merged-image mode, set by the name QUILLBOX.out", "an IPL image is expected, set by the name IPL.out"}},
      {"nothing set", {"NK.out", "Ipl.out", "x.Pfu"}, "", "", {}},
      {"the first in listing order",
       {"IPL.out", "TZ480.PFU", "ipl_readme.txt", "quillbox.txt"},
       "TZ480.PFU",
       "IPL.out",
       {"merged-image mode, set by the name TZ480.PFU", "an IPL image is expected, set by the name IPL.out"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder in memory lists its names in the order given.
    platform::MemoryFiles files;
    // ASSERT stops the case if setup fails, so the scan never runs on a half-built folder.
    ASSERT_TRUE(files.AddFolder("release"));
    for (const std::string& name : c.names) ASSERT_TRUE(files.Add("release", name, platform::MemoryEntryKind::regular));
    AuditorState state;
    StartupFindings findings;
    RunStartupScan("release", state, &findings, files);
    EXPECT_EQ(findings.mergedBy, c.mergedBy);
    EXPECT_EQ(findings.iplBy, c.iplBy);
    EXPECT_EQ(StartupNotes(findings), c.notes);
  }
}

TEST(RunStartupScan, FolderThatCannotBeListedChangesNothing) {
  testing_support::TempDir dir;
  AuditorState state;
  // This path is never created, so listing it fails and the default flags must survive.
  RunStartupScan(dir.Join("missing"), state);
  EXPECT_EQ(state.verifyMode, 0);
  EXPECT_EQ(state.iplPresent, 0);
}

TEST(ControlStatesAtStartup, ThreeCases) {
  struct Case {
    int verifyMode;
    int iplPresent;
    int checked;
    std::vector<int> disabled;
  };
  const Case cases[] = {
      {1, 0, 1021, {1020, 1000, 1004, 1001, 1005, 1002, 1006, 1015, 1016}},
      {1, 1, 1021, {1020, 1000, 1004, 1001, 1005, 1002, 1006, 1015, 1016}},
      {0, 1, 1020, {1021, 1027, 1028}},
      {0, 0, 1020, {1021, 1027, 1028, 1015, 1016}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.verifyMode << " ipl " << c.iplPresent);
    // The braces fill verifyMode, iplPresent and then a true flag, matching the AuditorState
    // layout used here.
    const AuditorState state{c.verifyMode, c.iplPresent, true};
    EXPECT_EQ(RadioCheckedAtStartup(state), c.checked);
    EXPECT_EQ(ControlsDisabledAtStartup(state), c.disabled);
  }
}

}  // namespace

}  // namespace auditor
