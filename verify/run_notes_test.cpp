/*
 * Tests RunNotes on runs over a release folder held in platform::MemoryFiles, where listing order
 * and unreadable entry kinds can be set. NotesTest::Build replaces the folder with files that hold
 * their own names, followed by manifests. In each manifest, a "{NAME}" is replaced with
 * Md5Of(NAME), which is therefore that file's digest. Notes runs a verification with a mode and an
 * ipl value and returns RunNotes for it. Each test rebuilds the folder before its runs, so no case
 * inherits another's entries.
 */
#include "verify/run_notes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/directory_listing.h"
#include "platform/memory/memory_files.h"
#include "testing/auditor_test_support.h"
#include "verify/md5_checksum.h"

namespace auditor {
namespace {

using testing_support::Md5Of;

// The folder the runs verify, held in memory.
const std::string kDir = "release";

// Manifests by name, in the order they are added to the folder.
using Manifests = std::vector<std::pair<std::string, std::string>>;

// A release folder: every file holds its own name; the manifest's "{NAME}"
// placeholders become the digest of that content.
class NotesTest : public ::testing::Test {
 protected:
  // Replaces the folder with one listing the files, then the manifests, in the order given.
  void Build(const Manifests& manifests, const std::vector<std::string>& files) {
    // A fresh MemoryFiles drops the previous case's entries; files are added before manifests, and
    // the listing follows the order of adding.
    files_ = platform::MemoryFiles();
    ASSERT_TRUE(files_.AddFolder(kDir));
    for (const std::string& name : files) Add(name, name);
    for (const auto& [name, text] : manifests) {
      std::string t = text;
      // Each "{X}" becomes Md5Of("X"), and the search restarts from the start because the inserted
      // digest holds no braces. So "Kernel : {NK.out}" becomes "Kernel : " followed by the digest
      // of the bytes "NK.out", which are the content of file NK.out.
      for (std::size_t open; (open = t.find('{')) != std::string::npos;) {
        const std::size_t close = t.find('}', open);
        t.replace(open, close - open + 1, Md5Of(t.substr(open + 1, close - open - 1)));
      }
      Add(name, t);
    }
  }
  // Adds name after the folder's other entries.
  void Add(const std::string& name, const std::string& bytes,
           platform::MemoryEntryKind kind = platform::MemoryEntryKind::regular) {
    // The kind lets a test make the entry a folder, an unreadable file, a device and so on, rather
    // than a regular file.
    ASSERT_TRUE(files_.Add(kDir, name, kind, bytes));
  }
  VerifyResult Run(AuditorState& state, RunOutcome& outcome, const std::string& dir = kDir) {
    testing_support::IgnoredControlTexts dialog;
    // Passing files_ makes the run list and read the in-memory folder rather than the disk.
    return RunVerification(dialog, state, dir, nullptr, outcome, nullptr, files_);
  }
  std::vector<std::string> Notes(int mode = 0, int ipl = 0) {
    AuditorState state{mode, ipl, true};
    RunOutcome outcome;
    Run(state, outcome);
    // The notes come from the same state the run used, since LabelsRead and the IPL check depend
    // on it.
    return RunNotes(state, outcome);
  }
  platform::MemoryFiles files_;
};

// The four files of a complete separate-images folder without IPL, matched line for line by
// kSeparateManifest.
const std::vector<std::string> kSeparateFiles = {"NK.out", "EB.out", "SB.out", "FirmLoader.exe"};
const std::string kSeparateManifest =
    "Kernel : {NK.out}\r\nEBOOT : {EB.out}\r\nSBOOT : {SB.out}\r\nFirmLoader : {FirmLoader.exe}\r\n";

TEST_F(NotesTest, NotesOfOneManifestFolders) {
  struct Case {
    const char* what;
    Manifests manifests;
    std::vector<std::string> files;
    std::vector<std::string> notes;
  };
  // In the LF case only the Kernel and FirmLoader lines end in a bare LF, so exactly those two are
  // noted. In the md5sum case only NK.out and EB.out exist, so only their slots get missing-label
  // notes. The IPL case has an IPL line and an IPx.out file, but ipl is 0 and no name begins with
  // ipl.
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
    Build(c.manifests, c.files);
    EXPECT_EQ(Notes(), c.notes);
  }
}

TEST_F(NotesTest, TwoFilesOfOneSlotNameTheOneDigested) {
  // Three files claim the kernel slot, and NK.out, listed last, is digested. The folder has no
  // updater file, so no missing-label note appears for that slot.
  Build({{"md5cs.txt", kSeparateManifest}}, {"nk_prev.out", "NK2.out", "NK.out", "EB.out", "SB.out"});
  EXPECT_EQ(Notes(),
            (std::vector<std::string>{"kernel: NK.out was digested (listed last); passed over: nk_prev.out, NK2.out"}));
}

TEST_F(NotesTest, NamesCloseToReleaseFilesAreNotedOnceEachAndChangeNoResult) {
  // The baseline gives no notes, so each later note comes from a name added after it.
  Build({{"md5cs.txt", kSeparateManifest}}, kSeparateFiles);
  EXPECT_EQ(Notes(), std::vector<std::string>{});
  // Each added name looks like a release or manifest name without matching one; each is noted
  // once, in listing order.
  for (const char* name : {"NK.bin", "nk_old.Out", "firmloader_v2.exe", "QU_TZ480.out", "MD5CS_OLD.TXT", "TZ480.Pfu"}) {
    Add(name, "another");
  }
  EXPECT_THAT(
      Notes(),
      ::testing::ElementsAre(
          "NK.bin is not compared: a kernel image's name begins nk or NK and ends out or OUT",
          "nk_old.Out is not compared: a kernel image's name begins nk or NK and ends out or OUT",
          "firmloader_v2.exe is not compared: an updater's name begins FirmLoader or DLFirmLoad and ends exe, in "
          "exactly this case",
          "QU_TZ480.out is not compared: a merged image, which a run in separate-images mode does not compare",
          "MD5CS_OLD.TXT is not read: a manifest's name begins md5cs and ends txt, both in lower case",
          "TZ480.Pfu is not compared: a firmware package's name begins tz or TZ and ends pfu or PFU"));
  AuditorState state;
  RunOutcome outcome;
  // The run still returns 0, which shows that near names add notes and leave the result alone.
  EXPECT_EQ(Run(state, outcome), 0);

  // A mode 1 folder holding a separate image: the separate image is noted as not compared there.
  Build({{"md5cs.txt", "MERGED : {TZ480.PFU}\r\nFirmLoader : {FirmLoader.exe}\r\n"}},
        {"TZ480.PFU", "FirmLoader.exe", "NK.OUT"});
  EXPECT_EQ(Notes(1),
            std::vector<std::string>{
                "NK.OUT is not compared: a separate image, which a run in merged-image mode does not compare"});
}

TEST_F(NotesTest, SeveralManifestsNameTheOneThatGaveEachText) {
  // Each manifest holds one line: a has only the merged line and b only the updater line.
  const std::pair<std::string, std::string> a = {"md5cs_a.txt", "MERGED : {TZ480.PFU}\r\n"};
  const std::pair<std::string, std::string> b = {"md5cs_b.txt", "FirmLoader : {FirmLoader.exe}\r\n"};
  struct Case {
    Manifests manifests;
    std::string updaterFrom;  // the manifest read last: its text is the updater's, label or not
  };
  // The merged text is credited to md5cs_a.txt in both orders, while the updater's text follows
  // whichever manifest was added last.
  const Case cases[] = {{{a, b}, "md5cs_b.txt"}, {{b, a}, "md5cs_a.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manifests.front().first + " first");
    Build(c.manifests, {"TZ480.PFU", "FirmLoader.exe"});
    EXPECT_THAT(Notes(1), ::testing::ElementsAre(
                              "merged: the expected text of \"MERGED :\" comes from md5cs_a.txt (2 manifests; the "
                              "last one read gives it)",
                              "updater: the expected text of \"FirmLoader :\" comes from " + c.updaterFrom +
                                  " (2 manifests; the last one read gives it)"));
  }
}

TEST_F(NotesTest, FolderThatCannotBeListedSaysWhy) {
  Build({{"md5cs.txt", kSeparateManifest}}, kSeparateFiles);
  AuditorState state;
  RunOutcome missing;
  // A path below kDir that does not exist; the note must carry listError word for word.
  Run(state, missing, platform::JoinPath(kDir, "missing"));
  EXPECT_FALSE(missing.listError.empty()) << "the source's reason";
  EXPECT_EQ(RunNotes(state, missing), (std::vector<std::string>{"the folder cannot be listed: " + missing.listError}));
}

TEST_F(NotesTest, ManifestThatCannotBeLoadedSaysWhy) {
  using platform::MemoryEntryKind;
  struct Case {
    MemoryEntryKind kind;
    std::string why;
  };
  // Each kind of entry a manifest name can be, paired with the reason text the load note gives for
  // it.
  const Case cases[] = {
      {MemoryEntryKind::folder, "a folder, not a file"},
      {MemoryEntryKind::heldForWriting, "held open for writing by another program"},
      {MemoryEntryKind::unreadable, "no permission to read it"},
      {MemoryEntryKind::device, "not a regular file"},
      {MemoryEntryKind::failingRead, "a read error"},  // no bytes: the first read fails
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Build({}, kSeparateFiles);
    // The only note is the load failure. No absence note follows a failed load, and no
    // missing-label note appears.
    Add("md5cs.txt", "", c.kind);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"the manifest md5cs.txt cannot be loaded: " + c.why}));
  }
}

}  // namespace
}  // namespace auditor
