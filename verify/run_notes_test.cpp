#include "verify/run_notes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/directory_listing.h"
#include "testing/auditor_test_support.h"
#include "testing/test_support.h"
#include "verify/md5_checksum.h"

namespace auditor {
namespace {

using testing_support::Md5Of;
using testing_support::TempDir;

// A release folder: every file holds its own name; the manifest's "{NAME}"
// placeholders become the digest of that content.
class NotesTest : public ::testing::Test {
 protected:
  void Build(const std::map<std::string, std::string>& manifests, const std::vector<std::string>& files) {
    for (const std::string& name : files) dir_->Write(name, name);
    for (const auto& [name, text] : manifests) {
      std::string t = text;
      for (std::size_t open; (open = t.find('{')) != std::string::npos;) {
        const std::size_t close = t.find('}', open);
        t.replace(open, close - open + 1, Md5Of(t.substr(open + 1, close - open - 1)));
      }
      dir_->Write(name, t);
    }
  }
  std::vector<std::string> Notes(int mode = 0, int ipl = 0) {
    AuditorState state{mode, ipl, true};
    testing_support::IgnoredControlTexts dialog;
    RunOutcome outcome;
    RunVerification(dialog, state, dir_->path(), nullptr, outcome);
    return RunNotes(state, outcome);
  }
  std::size_t ListedAt(const std::string& name) const {
    platform::DirectoryListing listing(dir_->path());
    std::size_t at = 0;
    for (std::string n; listing.Next(n); ++at) {
      if (n == name) return at;
    }
    return at;
  }
  std::optional<TempDir> dir_{std::in_place};
};

const std::vector<std::string> kSeparateFiles = {"NK.out", "EB.out", "SB.out", "FirmLoader.exe"};
const std::string kSeparateManifest =
    "Kernel : {NK.out}\r\nEBOOT : {EB.out}\r\nSBOOT : {SB.out}\r\nFirmLoader : {FirmLoader.exe}\r\n";

TEST_F(NotesTest, NotesOfOneManifestFolders) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> manifests;
    std::vector<std::string> files;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {"sealed folder: nothing to say", {{"md5cs.txt", kSeparateManifest}}, kSeparateFiles, {}},
      {"no manifest",
       {},
       kSeparateFiles,
       {"no checksum manifest (a name md5cs...txt) in the folder: every expected text is empty"}},
      {"LF line ends",
       {{"md5cs.txt", "Kernel : {NK.out}\nEBOOT : {EB.out}\r\nSBOOT : {SB.out}\r\nFirmLoader : {FirmLoader.exe}\n"}},
       kSeparateFiles,
       {"md5cs.txt: the line of \"Kernel :\" ends in LF without CR; a manifest's lines must end in CR LF",
        "md5cs.txt: the line of \"FirmLoader :\" ends in LF without CR; a manifest's lines must end in CR LF"}},
      {"upper-case digest",
       {{"md5cs.txt",
         "Kernel : 0123456789ABCDEF0123456789ABCDEF\r\nEBOOT : {EB.out}\r\nSBOOT : {SB.out}\r\n"
         "FirmLoader : {FirmLoader.exe}\r\n"}},
       kSeparateFiles,
       {"md5cs.txt: the digest of \"Kernel :\" is in upper case; digests must be lower case"}},
      {"md5sum-style manifest: no labels at all",
       {{"md5cs.txt", "{NK.out}  NK.out\n{EB.out}  EB.out\n"}},
       {"NK.out", "EB.out"},
       {"md5cs.txt looks like md5sum's checklist (DIGEST  NAME lines); a manifest's lines are LABEL DIGEST",
        "no manifest has the label \"Kernel :\" for NK.out", "no manifest has the label \"EBOOT :\" for EB.out"}},
      {"label missing for a slot with a file",
       {{"md5cs.txt", "Kernel : {NK.out}\r\nEBOOT : {EB.out}\r\nFirmLoader : {FirmLoader.exe}\r\n"}},
       kSeparateFiles,
       {"no manifest has the label \"SBOOT :\" for SB.out"}},
      {"IPL image without a name that makes the folder expect one",
       {{"md5cs.txt", kSeparateManifest + "IPL : {IPx.out}\r\n"}},
       {"NK.out", "EB.out", "SB.out", "FirmLoader.exe", "IPx.out"},
       {"IPx.out is an IPL image, but no name begins with \"ipl\" or \"IPL\", so the \"IPL :\" entry is not read"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.emplace();
    Build(c.manifests, c.files);
    EXPECT_EQ(Notes(), c.notes);
  }
}

TEST_F(NotesTest, TwoFilesOfOneSlotNameTheOneDigested) {
  Build({{"md5cs.txt", kSeparateManifest}}, {"NK.out", "NK2.out", "nk_prev.out", "EB.out", "SB.out"});
  std::vector<std::string> kernels = {"NK.out", "NK2.out", "nk_prev.out"};
  std::sort(kernels.begin(), kernels.end(),
            [&](const std::string& a, const std::string& b) { return ListedAt(a) < ListedAt(b); });
  EXPECT_EQ(Notes(), (std::vector<std::string>{"kernel: " + kernels[2] + " was digested (listed last); passed over: " +
                                               kernels[0] + ", " + kernels[1]}));
}

TEST_F(NotesTest, NamesCloseToReleaseFilesAreNotedOnceEachAndChangeNoResult) {
  Build({{"md5cs.txt", kSeparateManifest}}, kSeparateFiles);
  EXPECT_EQ(Notes(), std::vector<std::string>{});
  // None of them the same name as a release file's in another case: Windows would take them for one.
  for (const char* name : {"NK.bin", "nk_old.Out", "firmloader_v2.exe", "QU_TZ480.out", "MD5CS_OLD.TXT", "TZ480.Pfu"}) {
    dir_->Write(name, "another");
  }
  EXPECT_THAT(
      Notes(),
      ::testing::UnorderedElementsAre(
          "NK.bin is not compared: a kernel image's name begins nk or NK and ends out or OUT",
          "nk_old.Out is not compared: a kernel image's name begins nk or NK and ends out or OUT",
          "firmloader_v2.exe is not compared: an updater's name begins FirmLoader or DLFirmLoad and ends exe, in "
          "exactly this case",
          "QU_TZ480.out is not compared: a merged image, which a run in separate-images mode does not compare",
          "MD5CS_OLD.TXT is not read: a manifest's name begins md5cs and ends txt, both in lower case",
          "TZ480.Pfu is not compared: a firmware package's name begins tz or TZ and ends pfu or PFU"));
  testing_support::IgnoredControlTexts dialog;
  AuditorState state;
  EXPECT_EQ(RunVerification(dialog, state, dir_->path(), nullptr), 0);

  dir_.emplace();
  Build({{"md5cs.txt", "MERGED : {TZ480.PFU}\r\nFirmLoader : {FirmLoader.exe}\r\n"}},
        {"TZ480.PFU", "FirmLoader.exe", "NK.OUT"});
  EXPECT_EQ(Notes(1),
            std::vector<std::string>{
                "NK.OUT is not compared: a separate image, which a run in merged-image mode does not compare"});
}

TEST_F(NotesTest, SeveralManifestsNameTheOneThatGaveEachText) {
  Build({{"md5cs_a.txt", "MERGED : {TZ480.PFU}\r\n"}, {"md5cs_b.txt", "FirmLoader : {FirmLoader.exe}\r\n"}},
        {"TZ480.PFU", "FirmLoader.exe"});
  const std::string updaterFrom = ListedAt("md5cs_a.txt") > ListedAt("md5cs_b.txt") ? "md5cs_a.txt" : "md5cs_b.txt";
  EXPECT_THAT(Notes(1), ::testing::ElementsAre(
                            "merged: the expected text of \"MERGED :\" comes from md5cs_a.txt (2 manifests; the last "
                            "one read gives it)",
                            "updater: the expected text of \"FirmLoader :\" comes from " + updaterFrom +
                                " (2 manifests; the last one read gives it)"));
}

TEST_F(NotesTest, FolderOrManifestThatCannotBeReadSaysWhy) {
  RunOutcome missing;
  testing_support::IgnoredControlTexts dialog;
  AuditorState state;
  RunVerification(dialog, state, dir_->Join("missing"), nullptr, missing);
  EXPECT_FALSE(missing.listError.empty()) << "the system's reason";
  EXPECT_EQ(RunNotes(state, missing), (std::vector<std::string>{"the folder cannot be listed: " + missing.listError}));

  Build({}, kSeparateFiles);
  dir_->MakeDir("md5cs.txt");
  EXPECT_EQ(Notes(), (std::vector<std::string>{"the manifest md5cs.txt cannot be loaded: a folder, not a file"}));

  dir_.emplace();
  Build({{"md5cs.txt", kSeparateManifest}}, kSeparateFiles);
  testing_support::WriterHold writer(dir_->Join("md5cs.txt"));
  EXPECT_EQ(
      Notes(),
      (std::vector<std::string>{"the manifest md5cs.txt cannot be loaded: held open for writing by another program"}));
}

}  // namespace
}  // namespace auditor
