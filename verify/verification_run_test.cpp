/*
 * Checks RunVerification against release folders built in memory and on the host. Parameterised
 * cases check which result number a folder gives for each verify mode and IPL flag. Fixture tests
 * check the texts written to dialog fields by id, the per-slot outcome, the updater label that
 * carries over between runs, and how unreadable files and unlistable folders end a run. Folder
 * contents come from names: each image holds "content of NAME", and manifests have "{NAME}"
 * replaced by that content's digest, so every expected digest is Md5Of of the same strings.
 * Entries are listed in the order built, and several cases depend on that order to decide which
 * manifest or image counts.
 */
#include "verify/verification_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/directory_listing.h"
#include "platform/files/file.h"
#include "platform/memory/memory_files.h"
#include "testing/auditor_test_support.h"
#include "testing/test_support.h"
#include "verify/md5_checksum.h"
#include "verify/result_text.h"

namespace auditor {

namespace {

using testing_support::Md5Of;
using testing_support::TempDir;

// The dialog as the run leaves it: every text set, by control id.
class RecordingDialog : public ControlTexts {
 public:
  // Keeps the latest text for each id in texts and every write, in order, in log, so tests can
  // check both the final fields and the order of writes.
  void SetControlText(int id, const std::string& text) override {
    texts[id] = text;
    log.emplace_back(id, text);
  }
  // Gives "<unset>" for an id never written, so a test expecting a digest fails instead of
  // matching an empty string.
  std::string Text(int id) const {
    const auto it = texts.find(id);
    return it == texts.end() ? "<unset>" : it->second;
  }
  std::map<int, std::string> texts;
  std::vector<std::pair<int, std::string>> log;
};

// The content every file of a test folder has unless a case says otherwise.
std::string ContentOf(const std::string& name) { return "content of " + name; }

// "{NAME}" in text becomes the digest of ContentOf(NAME).
std::string WithDigests(std::string text) {
  // Replaces placeholders left to right until none remain; for example "Kernel : {NK.out}" becomes
  // "Kernel : " followed by Md5Of("content of NK.out").
  for (std::size_t open; (open = text.find('{')) != std::string::npos;) {
    const std::size_t close = text.find('}', open);
    text.replace(open, close - open + 1, Md5Of(ContentOf(text.substr(open + 1, close - open - 1))));
  }
  return text;
}

// One entry of a test folder: a name ending in '/' is a folder; a manifest's
// content has its {NAME} placeholders replaced; other files get ContentOf(name)
// unless content is given.
struct Entry {
  std::string name;
  // When this is nullopt, the builder picks the default content by the kind of name; a given empty
  // string is kept as empty content.
  std::optional<std::string> content = std::nullopt;
};

// The separate-mode manifest has a header line, then one CRLF-ended "Label : digest" line per
// image. Its IPL line means the IPL slot is listed whenever iplPresent is 1, even in folders
// without IPL.out.
const std::string kSeparateManifest =
    "TZ480 release 1.8\r\nKernel : {NK.out}\r\nEBOOT : {EB.out}\r\nSBOOT : {SB.out}\r\nIPL : {IPL.out}\r\n"
    "FirmLoader : {FirmLoader.exe}\r\n";
// Lists only the package and the updater; merged cases pass it explicitly because manifests
// default to kSeparateManifest.
const std::string kMergedManifest = "MERGED : {TZ480.PFU}\r\nFirmLoader : {FirmLoader.exe}\r\n";

// The folder every run in memory verifies.
const std::string kDir = "release";

// A file's path in kDir.
std::string PathOf(const std::string& name) { return platform::JoinPath(kDir, name); }

// Runs over a folder held in memory, which lists its entries in the order built.
class RunTest : public ::testing::Test {
 protected:
  // Replaces the folder with one holding entries, in this order.
  void Build(const std::vector<Entry>& entries) {
    // Assigning a fresh MemoryFiles drops everything an earlier Build added, so tests that loop
    // over cases start each one from an empty folder.
    files_ = platform::MemoryFiles();
    ASSERT_TRUE(files_.AddFolder(kDir));
    Add(entries);
  }
  // Adds entries after those the folder holds.
  void Add(const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
      // A trailing '/' marks a folder, and the slash is stripped from the name that is added.
      if (e.name.back() == '/') {
        ASSERT_TRUE(files_.Add(kDir, e.name.substr(0, e.name.size() - 1), platform::MemoryEntryKind::folder));
      } else if (e.name.rfind("md5cs", 0) == 0 || e.name.rfind("MD5CS", 0) == 0) {
        ASSERT_TRUE(files_.Add(kDir, e.name, platform::MemoryEntryKind::regular,
                               WithDigests(e.content.value_or(kSeparateManifest))));
      } else {
        ASSERT_TRUE(
            files_.Add(kDir, e.name, platform::MemoryEntryKind::regular, e.content.value_or(ContentOf(e.name))));
      }
    }
  }
  // Passes no progress observer. dialog_, state_ and outcome_ live for the whole test, so a second
  // Run sees whatever the first left in state_.
  VerifyResult Run() { return RunVerification(dialog_, state_, kDir, nullptr, outcome_, nullptr, files_); }
  // Reads the per-slot arrays of the last run's outcome, indexed through SlotIndex.
  std::string Computed(ImageSlot slot) const { return outcome_.computed[SlotIndex(slot)]; }
  std::string Expected(ImageSlot slot) const { return outcome_.expected[SlotIndex(slot)]; }
  SlotVerdict Verdict(ImageSlot slot) const { return outcome_.verdicts[SlotIndex(slot)]; }

  platform::MemoryFiles files_;
  RecordingDialog dialog_;
  AuditorState state_;
  RunOutcome outcome_;
};

// mode and iplPresent are copied into state_.verifyMode and state_.iplPresent before a single run;
// result is the VerifyResult the run must return.
struct RunCase {
  const char* what;
  int mode;
  int iplPresent;
  std::vector<Entry> entries;
  VerifyResult result;
};

// The baseline separate release has no IPL.out, so with iplPresent 1 the manifest's IPL line makes
// the IPL slot missing (result 5).
const std::vector<Entry> kSeparateRelease = {{"NK.out"}, {"EB.out"}, {"SB.out"}, {"FirmLoader.exe"}, {"md5cs.txt"}};

// Takes the list by value and returns the changed copy, so the shared base lists stay intact from
// case to case.
std::vector<Entry> Plus(std::vector<Entry> entries, const std::vector<Entry>& more) {
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}
// Removes every entry with that name, not only the first.
std::vector<Entry> Without(std::vector<Entry> entries, const std::string& name) {
  std::erase_if(entries, [&](const Entry& e) { return e.name == name; });
  return entries;
}
// Gives new content to every entry of that name; a manifest given this way still has its
// placeholders replaced.
std::vector<Entry> Replaced(std::vector<Entry> entries, const std::string& name, const std::string& content) {
  for (Entry& e : entries)
    if (e.name == name) e.content = content;
  return entries;
}

class RunCases : public RunTest, public ::testing::WithParamInterface<RunCase> {};

// The case's description as a test name.
std::string CaseName(const ::testing::TestParamInfo<RunCase>& info) {
  std::string name;
  // Characters other than letters and digits become '_', as gtest allows only those in test names;
  // "no EBOOT" becomes "no_EBOOT". Two descriptions must still differ after this mapping.
  for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

TEST_P(RunCases, ReturnsTheFirstFailureInComparisonOrder) {
  const RunCase& c = GetParam();
  Build(c.entries);
  state_.verifyMode = c.mode;
  state_.iplPresent = c.iplPresent;
  const VerifyResult result = Run();
  // Streams the result's text so that a failure shows its meaning and not just the number.
  EXPECT_EQ(result, c.result) << ResultText(result);
}

// clang-format off
const RunCase kSeparateCases[] = {
    {"all separate images match", 0, 0, kSeparateRelease, 0},
    {"empty folder", 0, 0, {}, 2},
    {"kernel without manifest", 0, 0, {{"NK.out"}}, 8},
    {"no kernel", 0, 0, Without(kSeparateRelease, "NK.out"), 2},
    {"no EBOOT", 0, 0, Without(kSeparateRelease, "EB.out"), 3},
    {"no SBOOT", 0, 0, Without(kSeparateRelease, "SB.out"), 4},
    {"no updater", 0, 0, Without(kSeparateRelease, "FirmLoader.exe"), 7},
    {"kernel differs", 0, 0, Replaced(kSeparateRelease, "NK.out", "tampered"), 8},
    {"EBOOT differs", 0, 0, Replaced(kSeparateRelease, "EB.out", "tampered"), 9},
    {"SBOOT differs", 0, 0, Replaced(kSeparateRelease, "SB.out", "tampered"), 10},
    {"updater differs", 0, 0, Replaced(kSeparateRelease, "FirmLoader.exe", "tampered"), 13},
    {"kernel checked before EBOOT", 0, 0,
     Replaced(Without(kSeparateRelease, "EB.out"), "NK.out", "tampered"), 8},
    {"EBOOT missing before SBOOT differs", 0, 0,
     Replaced(Without(kSeparateRelease, "EB.out"), "SB.out", "tampered"), 3},
    {"lower-case kernel name", 0, 0,
     {{"nk.OUT", ContentOf("NK.out")}, {"EB.out"}, {"SB.out"}, {"FirmLoader.exe"}, {"md5cs.txt"}}, 0},
    {"kernel without a dot", 0, 0,
     {{"NKout", ContentOf("NK.out")}, {"EB.out"}, {"SB.out"}, {"FirmLoader.exe"}, {"md5cs.txt"}}, 0},
    {"mixed-case kernel prefix skipped", 0, 0,
     {{"Nk.out", ContentOf("NK.out")}, {"EB.out"}, {"SB.out"}, {"FirmLoader.exe"}, {"md5cs.txt"}}, 2},
    {"mixed-case kernel extension skipped", 0, 0,
     {{"NK.Out", ContentOf("NK.out")}, {"EB.out"}, {"SB.out"}, {"FirmLoader.exe"}, {"md5cs.txt"}}, 2},
    {"manifest in capitals not recognised", 0, 0,
     {{"NK.out"}, {"EB.out"}, {"SB.out"}, {"FirmLoader.exe"}, {"MD5CS.TXT"}}, 8},
    {"any manifest name with the prefix and ending", 0, 0, Plus(Without(kSeparateRelease, "md5cs.txt"), {{"md5cs_TZ480.txt"}}), 0},
    {"package skipped in separate mode", 0, 0, Plus(kSeparateRelease, {{"TZ480.PFU", "not in the manifest"}}), 0},
    {"merged image skipped in separate mode", 0, 0, Plus(kSeparateRelease, {{"QU.out", "not in the manifest"}}), 0},
    {"updater with capital extension not recognised", 0, 0,
     {{"NK.out"}, {"EB.out"}, {"SB.out"}, {"FirmLoader.EXE", ContentOf("FirmLoader.exe")}, {"md5cs.txt"}}, 7},
    {"updater with lower-case prefix not recognised", 0, 0,
     {{"NK.out"}, {"EB.out"}, {"SB.out"}, {"firmloader.exe", ContentOf("FirmLoader.exe")}, {"md5cs.txt"}}, 7},
    {"download updater found by FirmLoader label inside DLFirmLoader", 0, 0,
     {{"NK.out"}, {"EB.out"}, {"SB.out"}, {"DLFirmLoader.exe"},
      {"md5cs.txt", "Kernel : {NK.out}\r\nEBOOT : {EB.out}\r\nSBOOT : {SB.out}\r\nDLFirmLoader : {DLFirmLoader.exe}\r\n"}},
     0},
    {"upper-case digests never match", 0, 0,
     Plus(Without(kSeparateRelease, "md5cs.txt"),
          {{"md5cs.txt", "Kernel : " + [] {
              // Upper-cases the kernel's digest. The run still returns 8 for this manifest, so the
              // comparison is case-sensitive against the lower-case computed digest.
              std::string d = Md5Of(ContentOf("NK.out"));
              std::transform(d.begin(), d.end(), d.begin(), ::toupper);
              return d;
            }() + "\r\n"}}),
     8},
    {"manifest that is a folder", 0, 0, Plus(Without(kSeparateRelease, "md5cs.txt"), {{"md5cs.txt/"}}), 1},
    {"folders and other files ignored", 0, 0, Plus(kSeparateRelease, {{"docs/"}, {"readme.txt"}, {"NK.nb0"}}), 0},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Separate, RunCases, ::testing::ValuesIn(kSeparateCases), CaseName);

// The IPL step: a digested IPL image is compared; without one the slot is
// missing only when one is expected (IplPresent) and a manifest lists it;
// the updater is compared after it in every case.
const std::vector<Entry> kIplRelease = Plus(kSeparateRelease, {{"IPL.out"}});
// clang-format off
const RunCase kIplCases[] = {
    {"IPL matches", 0, 1, kIplRelease, 0},
    {"IPL differs", 0, 1, Replaced(kIplRelease, "IPL.out", "tampered"), 11},
    {"IPL differs before the updater", 0, 1,
     Replaced(Replaced(kIplRelease, "IPL.out", "tampered"), "FirmLoader.exe", "tampered"), 11},
    {"IPL image missing, manifest lists it", 0, 1, kSeparateRelease, 5},
    {"IPL image missing and no updater", 0, 1, Without(kSeparateRelease, "FirmLoader.exe"), 5},
    {"IPL image missing, manifest does not list it", 0, 1,
     Plus(Without(kSeparateRelease, "md5cs.txt"),
          {{"md5cs.txt", "Kernel : {NK.out}\r\nEBOOT : {EB.out}\r\nSBOOT : {SB.out}\r\nFirmLoader : {FirmLoader.exe}\r\n"}}),
     0},
    {"IPL skipped, updater still compared", 0, 1,
     Replaced(Plus(Without(kSeparateRelease, "md5cs.txt"),
                   {{"md5cs.txt", "Kernel : {NK.out}\r\nEBOOT : {EB.out}\r\nSBOOT : {SB.out}\r\nFirmLoader : {FirmLoader.exe}\r\n"}}),
              "FirmLoader.exe", "tampered"),
     13},
    {"no IPL expected and none found", 0, 0, kSeparateRelease, 0},
    {"IPL image without IplPresent: its entry is not read", 0, 0,
     Plus(kSeparateRelease, {{"IPx.out", ContentOf("IPL.out")}}), 11},
    {"IPL in merged mode is not compared", 1, 1,
     {{"TZ480.PFU"}, {"FirmLoader.exe"}, {"IPL.out", "tampered"}, {"md5cs.txt", kMergedManifest + "IPL : {IPL.out}\r\n"}},
     0},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Ipl, RunCases, ::testing::ValuesIn(kIplCases), CaseName);

// The manifest is given explicitly because entries named md5cs default to the separate manifest.
const std::vector<Entry> kMergedRelease = {{"TZ480.PFU"}, {"FirmLoader.exe"}, {"md5cs.txt", kMergedManifest}};
// clang-format off
const RunCase kMergedCases[] = {
    {"package matches", 1, 0, kMergedRelease, 0},
    {"lower-case package name", 1, 0,
     {{"tz480.pfu", ContentOf("TZ480.PFU")}, {"FirmLoader.exe"}, {"md5cs.txt", kMergedManifest}}, 0},
    {"no merged image", 1, 0, Without(kMergedRelease, "TZ480.PFU"), 6},
    {"mixed-case package prefix skipped", 1, 0,
     {{"Tz480.PFU", ContentOf("TZ480.PFU")}, {"FirmLoader.exe"}, {"md5cs.txt", kMergedManifest}}, 6},
    {"package differs", 1, 0, Replaced(kMergedRelease, "TZ480.PFU", "tampered"), 12},
    {"no MERGED entry", 1, 0, Replaced(kMergedRelease, "md5cs.txt", "FirmLoader : {FirmLoader.exe}\r\n"), 12},
    {"no updater", 1, 0, Without(kMergedRelease, "FirmLoader.exe"), 7},
    {"updater with lower-case prefix", 1, 0,
     {{"TZ480.PFU"}, {"firmloader.exe", ContentOf("FirmLoader.exe")}, {"md5cs.txt", kMergedManifest}}, 7},
    {"updater differs", 1, 0, Replaced(kMergedRelease, "FirmLoader.exe", "tampered"), 13},
    {"separate images skipped", 1, 0, Plus(kMergedRelease, {{"NK.out", "x"}, {"EB.out", "x"}, {"IPL.out", "x"}}), 0},
    {"no manifest", 1, 0, Without(kMergedRelease, "md5cs.txt"), 12},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Merged, RunCases, ::testing::ValuesIn(kMergedCases), CaseName);

// Only SBOOT differs, and the updater is DLFirmLoader.exe. The expected map shows computed digests
// in 1000–1003, manifest digests in 1004–1007, and the updater's name in capitals in 1011.
TEST_F(RunTest, WritesEachSideIntoItsFieldAndTheUpdaterCaption) {
  Build({{"NK.out"},
         {"EB.out"},
         {"SB.out", "tampered"},
         {"DLFirmLoader.exe"},
         {"md5cs.txt",
          "Kernel : {NK.out}\r\nEBOOT : {EB.out}\r\nSBOOT : {SB.out}\r\nDLFirmLoader : {DLFirmLoader.exe}\r\n"}});
  // 10 is the SBOOT-differs result, as in kSeparateCases.
  EXPECT_EQ(Run(), 10);
  // clang-format off
  const std::map<int, std::string> expected = {
      {1000, Md5Of(ContentOf("NK.out"))},         {1004, Md5Of(ContentOf("NK.out"))},
      {1001, Md5Of(ContentOf("EB.out"))},         {1005, Md5Of(ContentOf("EB.out"))},
      {1002, Md5Of("tampered")},                  {1006, Md5Of(ContentOf("SB.out"))},
      {1003, Md5Of(ContentOf("DLFirmLoader.exe"))}, {1007, Md5Of(ContentOf("DLFirmLoader.exe"))},
      {1011, "DLFIRMLOADER"},
  };
  // clang-format on
  EXPECT_EQ(dialog_.texts, expected) << "IPL and merged fields stay untouched";
  // Every slot the mode compares gets its own verdict, also after the first failure.
  EXPECT_EQ(Verdict(ImageSlot::Kernel), SlotVerdict::Matches);
  EXPECT_EQ(Verdict(ImageSlot::Eboot), SlotVerdict::Matches);
  EXPECT_EQ(Verdict(ImageSlot::Sboot), SlotVerdict::Differs);
  EXPECT_EQ(Verdict(ImageSlot::Ipl), SlotVerdict::NotCompared);
  EXPECT_EQ(Verdict(ImageSlot::Updater), SlotVerdict::Matches);
  EXPECT_EQ(Verdict(ImageSlot::MergedImage), SlotVerdict::NotCompared);
  // compared is set because the run reached the comparison, even though it returned a failure.
  EXPECT_TRUE(outcome_.compared);
}

// One manifest holds MERGED, IPL and FirmLoader lines but no Kernel, EBOOT or SBOOT line. Each
// mode and IPL combination is checked for which expected fields it writes, and in what order.
TEST_F(RunTest, ManifestEntriesReadPerModeInOrder) {
  Build({{"md5cs.txt", "MERGED : {TZ480.PFU}\r\nIPL : {IPL.out}\r\nFirmLoader : {FirmLoader.exe}\r\n"}});
  // With no Kernel label, the kernel's expected text is the manifest's first 32 characters: the 9
  // characters of "MERGED : " plus the first 23 of the package digest.
  const std::string first32 = WithDigests("MERGED : {TZ480.PFU}").substr(0, 32);
  struct Case {
    int mode;
    int ipl;
    std::vector<int> fields;  // lower fields written, in order
  };
  const Case cases[] = {
      {0, 0, {1004, 1005, 1006, 1007}},
      {0, 1, {1004, 1005, 1006, 1016, 1007}},
      {1, 0, {1028, 1007}},
      {1, 1, {1028, 1007}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " ipl " << c.ipl);
    // A fresh dialog per case, so log holds only this run's writes.
    dialog_ = RecordingDialog();
    state_ = AuditorState{c.mode, c.ipl, true};
    Run();
    std::vector<int> written;
    // Keeps only the ids from the write log; their order is what is compared.
    for (const auto& [id, text] : dialog_.log) written.push_back(id);
    EXPECT_EQ(written, c.fields);
    if (c.mode == 0) {
      EXPECT_EQ(dialog_.Text(1004), first32) << "a missing label yields the text's first 32 characters";
    }
    if (c.ipl == 1 && c.mode == 0) {
      EXPECT_EQ(dialog_.Text(1016), Md5Of(ContentOf("IPL.out")));
    }
    if (c.mode == 1) {
      EXPECT_EQ(dialog_.Text(1028), Md5Of(ContentOf("TZ480.PFU")));
    }
  }
}

// Manifests are read in listing order; the second one has no MERGED line, yet the merged slot
// keeps the expected digest the first one gave.
TEST_F(RunTest, MergedImageWithoutMergedEntryKeepsAnEarlierExpectedText) {
  // md5cs_b.txt, read last, has no MERGED entry.
  Build({{"md5cs_a.txt", kMergedManifest}, {"md5cs_b.txt", "FirmLoader : {FirmLoader.exe}\r\n"}});
  state_.verifyMode = 1;
  Run();
  EXPECT_EQ(Expected(ImageSlot::MergedImage), Md5Of(ContentOf("TZ480.PFU")));
}

// A later manifest's Kernel line replaces an earlier one. With "other" read last, the kernel
// differs (8). With NK.out's digest read last, the kernel matches and the run stops at the absent
// EBOOT (3).
TEST_F(RunTest, LaterManifestReplacesWhatItYields) {
  const Entry a = {"md5cs_a.txt", "Kernel : {NK.out}\r\n"};
  const Entry b = {"md5cs_b.txt", "Kernel : {other}\r\n"};
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    VerifyResult result;
    std::string expectedOf;  // the content whose digest the kernel's expected text is
  };
  const Case cases[] = {
      {"the manifest of another kernel read last", {{"NK.out"}, a, b}, 8, "other"},
      {"the manifest of this kernel read last", {{"NK.out"}, b, a}, 3, "NK.out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.entries);
    EXPECT_EQ(Run(), c.result);
    EXPECT_EQ(Expected(ImageSlot::Kernel), Md5Of(ContentOf(c.expectedOf)));
    EXPECT_EQ(dialog_.Text(1004), Expected(ImageSlot::Kernel));
  }
}

// NK_old.out and NK.out both fill the kernel slot. The one listed later is compared, and the other
// is recorded once in passedOver. If NK.out is last it matches and the missing EBOOT gives 3;
// otherwise the kernel differs (8).
TEST_F(RunTest, LaterImageOfASlotIsTheOneCompared) {
  const Entry old = {"NK_old.out", "another kernel"};
  const Entry manifest = {"md5cs.txt", "Kernel : {NK.out}\r\n"};
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    VerifyResult result;
    std::string computedOf;  // the bytes whose digest the kernel's computed text is
  };
  const Case cases[] = {
      {"listed image last", {old, {"NK.out"}, manifest}, 3, ContentOf("NK.out")},
      {"other image last", {{"NK.out"}, old, manifest}, 8, "another kernel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.entries);
    EXPECT_EQ(Run(), c.result);
    EXPECT_EQ(Computed(ImageSlot::Kernel), Md5Of(c.computedOf));
    EXPECT_EQ(outcome_.passedOver[SlotIndex(ImageSlot::Kernel)].size(), 1u);
  }
}

// In merged mode, TZ480.PFU and QU.out both fill the merged slot, and the later-listed one is
// compared. Only QU.out's digest is in the manifest, so only that order matches.
TEST_F(RunTest, PackageOrMergedImageWhicheverIsListedLater) {
  const std::vector<Entry> rest = {{"FirmLoader.exe"}, {"md5cs.txt", "MERGED : {QU.out}\r\n"}};
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::string computedOf;
    SlotVerdict verdict;
  };
  const Case cases[] = {
      {"merged image last", Plus({{"TZ480.PFU"}, {"QU.out"}}, rest), "QU.out", SlotVerdict::Matches},
      {"package last", Plus({{"QU.out"}, {"TZ480.PFU"}}, rest), "TZ480.PFU", SlotVerdict::Differs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.entries);
    state_.verifyMode = 1;
    Run();
    EXPECT_EQ(Computed(ImageSlot::MergedImage), Md5Of(ContentOf(c.computedOf)));
    EXPECT_EQ(Verdict(ImageSlot::MergedImage), c.verdict);
  }
}

// The label the first run reads depends on order. With the manifest listed before QU.out,
// "FirmLoader :" gives the digest of "standard" and the updater differs (13). With it listed
// after, "DLFirmLoader :" is read and matches. Either way, standardUpdaterLabel ends false.
TEST_F(RunTest, MergedOutImageSwitchesTheUpdaterLabelForGood) {
  const Entry manifest = {"md5cs.txt",
                          "MERGED : {QU.out}\r\nFirmLoader : {standard}\r\nDLFirmLoader : {FirmLoader.exe}\r\n"};
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    VerifyResult firstResult;
    std::string firstExpectedOf;  // the updater's expected text in the first run, as a content's digest
  };
  const Case cases[] = {
      // The first run asks with the label in force when the manifest is read.
      {"manifest before the image", {manifest, {"QU.out"}, {"FirmLoader.exe"}}, 13, "standard"},
      {"manifest after the image", {{"QU.out"}, {"FirmLoader.exe"}, manifest}, 0, "FirmLoader.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.entries);
    dialog_ = RecordingDialog();
    // Resets the state so that one case's label switch does not carry into the next.
    state_ = AuditorState{};
    state_.verifyMode = 1;
    EXPECT_EQ(Run(), c.firstResult);
    EXPECT_EQ(Expected(ImageSlot::Updater), Md5Of(ContentOf(c.firstExpectedOf)));
    EXPECT_FALSE(state_.standardUpdaterLabel);
    // Every later run reads "DLFirmLoader :".
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Expected(ImageSlot::Updater), Md5Of(ContentOf("FirmLoader.exe")));
    // The caption is "FIRMLOADER" here, even though the label read was "DLFirmLoader".
    EXPECT_EQ(dialog_.Text(1011), "FIRMLOADER");
  }
}

// A package rather than QU.out leaves the DLFirmLoader line unused, so its "{x}" digest never
// matters and the label stays standard over two runs.
TEST_F(RunTest, PackageKeepsTheStandardLabel) {
  Build({{"TZ480.PFU"},
         {"FirmLoader.exe"},
         {"md5cs.txt", "MERGED : {TZ480.PFU}\r\nFirmLoader : {FirmLoader.exe}\r\nDLFirmLoader : {x}\r\n"}});
  state_.verifyMode = 1;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(state_.standardUpdaterLabel);
}

// The second folder lacks a kernel and returns 2, so no slot text from the first run is reused.
TEST_F(RunTest, StartsEveryRunWithEmptySlotTexts) {
  Build(kSeparateRelease);
  EXPECT_EQ(Run(), 0);
  Build(Without(kSeparateRelease, "NK.out"));
  EXPECT_EQ(Run(), 2) << "the first run's kernel digest does not survive";
}

// An md5cs.txt held for writing cannot be opened. The run ends with 1 after listing, names that
// manifest in failedManifest, and reads no later manifest.
TEST_F(RunTest, ManifestThatCannotBeOpenedEndsTheRunWithOne) {
  Build(Without(kSeparateRelease, "md5cs.txt"));
  // Added between Build and Add so that the unopenable manifest is listed before md5cs_later.txt.
  ASSERT_TRUE(files_.Add(kDir, "md5cs.txt", platform::MemoryEntryKind::heldForWriting));
  Add({{"md5cs_later.txt"}});
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(outcome_.listed);
  EXPECT_FALSE(outcome_.compared);
  EXPECT_EQ(outcome_.failedManifest, "md5cs.txt");
  EXPECT_EQ(dialog_.texts.count(1004), 0u) << "no expected text was read, not even of a later manifest";
}

// A missing path and a path naming a file both fail at listing: the result is 1, listError is
// non-empty and no field is written.
TEST_F(RunTest, FolderThatCannotBeListedYieldsOneAndWritesNothing) {
  Build(kSeparateRelease);
  for (const char* name : {"missing", "NK.out"}) {
    SCOPED_TRACE(name);
    const VerifyResult result = RunVerification(dialog_, state_, PathOf(name), nullptr, outcome_, nullptr, files_);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(outcome_.listed);
    EXPECT_FALSE(outcome_.listError.empty());
    EXPECT_TRUE(dialog_.log.empty());
  }
}

// An image that is recognised but unreadable makes Run throw CFileException, with the cause and
// the image's full path, instead of returning a result.
TEST_F(RunTest, ImageThatCannotBeReadAbandonsTheRun) {
  using platform::CFileException;
  using platform::MemoryEntryKind;
  struct Case {
    const char* what;
    MemoryEntryKind kind;
    CFileException::Cause cause;
  };
  const Case cases[] = {
      {"a folder named like an image", MemoryEntryKind::folder, CFileException::accessDenied},
      {"held open for writing", MemoryEntryKind::heldForWriting, CFileException::sharingViolation},
      {"no permission to read it", MemoryEntryKind::unreadable, CFileException::accessDenied},
      {"a device", MemoryEntryKind::device, CFileException::accessDenied},
      {"a read error after its bytes", MemoryEntryKind::failingRead, CFileException::readError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // EB.out is listed before the bad NK.out, so its digest (field 1001) is already written when
    // the failure is reached.
    Build({{"EB.out"}});
    ASSERT_TRUE(files_.Add(kDir, "NK.out", c.kind, ContentOf("NK.out")));
    Add({{"SB.out"}, {"FirmLoader.exe"}, {"md5cs.txt"}});
    // A fresh dialog so that only this case's writes are checked.
    dialog_ = RecordingDialog();
    try {
      Run();
      ADD_FAILURE() << "the run returned a result";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.cause(), c.cause);
      EXPECT_EQ(e.fileName(), PathOf("NK.out"));
    }
    // The field of the image listed before keeps its text; nothing after the failure is written.
    EXPECT_EQ(dialog_.texts, (std::map<int, std::string>{{1001, Md5Of(ContentOf("EB.out"))}}));
    EXPECT_FALSE(outcome_.compared);
  }
}

// Records each started file's name and counts ends; byte counts are ignored.
class CountingProgress : public DigestProgress {
 public:
  void OnFileStart(const std::string& name, std::uint64_t) override { started.push_back(name); }
  void OnBytes(std::uint64_t) override {}
  void OnFileEnd() override { ++ended; }
  std::vector<std::string> started;
  int ended = 0;
};

// readme.txt and the manifest are not reported; only the four recognised images are, each started
// and ended once, in listing order.
TEST_F(RunTest, ProgressHearsOfEveryDigestedFileInListingOrder) {
  Build(Plus(kSeparateRelease, {{"readme.txt"}}));
  CountingProgress progress;
  EXPECT_EQ(RunVerification(dialog_, state_, kDir, &progress, outcome_, nullptr, files_), 0);
  EXPECT_EQ(progress.started,
            (std::vector<std::string>{PathOf("NK.out"), PathOf("EB.out"), PathOf("SB.out"), PathOf("FirmLoader.exe")}));
  EXPECT_EQ(progress.ended, 4);
}

// On the host's files: what only the host has, a path longer than 260
// characters, a writer in another process and a file without write permission.
class HostRunTest : public ::testing::Test {
 protected:
  // Writes the separate-images release into the folder relative (made as needed) of dir_; returns its path.
  std::string WriteRelease(const std::string& relative = {}) const {
    // MakeDir creates the nested folders. Files are written under dir_ with relative as a prefix,
    // which ends in '/' when it is not empty.
    std::string folder = relative.empty() ? dir_.path() : dir_.MakeDir(relative);
    for (const Entry& e : kSeparateRelease) {
      dir_.Write(relative + e.name, e.name == "md5cs.txt" ? WithDigests(kSeparateManifest) : ContentOf(e.name));
    }
    return folder;
  }
  // Uses the form without a file source, so the host's files are read.
  VerifyResult Run(const std::string& folder) { return RunVerification(dialog_, state_, folder, nullptr, outcome_); }

  TempDir dir_;
  testing_support::IgnoredControlTexts dialog_;
  AuditorState state_;
  RunOutcome outcome_;
};

// The run returns 0 even though the manifest has no write permission.
TEST_F(HostRunTest, ReadOnlyManifestVerifies) {
  const std::string folder = WriteRelease();
  testing_support::MakeReadOnly(dir_.Join("md5cs.txt"));
  EXPECT_EQ(Run(folder), 0);
}

// WriterHold keeps EB.out open for writing, so the run throws a sharing violation naming that
// file.
TEST_F(HostRunTest, ImageHeldOpenForWritingAbandonsTheRun) {
  const std::string folder = WriteRelease();
  testing_support::WriterHold writer(dir_.Join("EB.out"));
  try {
    Run(folder);
    FAIL() << "the run returned a result";
  } catch (const platform::CFileException& e) {
    EXPECT_EQ(e.cause(), platform::CFileException::sharingViolation);
    EXPECT_EQ(e.fileName(), dir_.Join("EB.out"));
  }
}

TEST_F(HostRunTest, WorkingDirectoryLongerThan260Characters) {
  std::string relative;
  // Five levels of 60 repeated letters, 'k' through 'o', each followed by '/', add 305 characters,
  // so the path passes 260 whatever the length of dir_ itself.
  for (int level = 0; level < 5; ++level) relative += std::string(60, static_cast<char>('k' + level)) + "/";
  const std::string deep = WriteRelease(relative);
  ASSERT_GT(deep.size(), 260u);
  EXPECT_EQ(Run(deep), 0);
}

}  // namespace

}  // namespace auditor
