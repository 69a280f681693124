/*
 * Tests the image scan by writing package (.PFU) and separate image files into a card folder or
 * the root, choosing quiet or interactive mode, running ScanImage and comparing the outcome, the
 * debug log lines, the error text and the names left in the state. A recording observer gathers
 * every candidate the scan reports, so tests can see which files were opened, their kind, their
 * check result and whether they counted. Table tests cover the combination rule, multiple copies,
 * the revision gate and path-length limits. Looping cases reset the state, the log or the card
 * folder, because each scan leaves its findings behind.
 */
#include "fwimage/image_scan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fwimage/image_validation.h"
#include "fwimage/package_validation.h"
#include "testing/fwimage_test_support.h"

namespace firmloader {
namespace {

using fwtool::ImageType;
using ::testing::ElementsAre;
using testing::Version;

// All eight SBOOT/EBOOT/NK combinations. Without SBOOT, any set holding EBOOT or NK passes. SBOOT
// passes only with both EBOOT and NK, and an empty set is a combination error.
TEST(CombinationOutcomeTest, Table) {
  struct Case {
    bool sboot, eboot, nk;
    ScanOutcome outcome;
  };
  const Case cases[] = {
      {false, false, false, ERR_FILE_COMBINATION},
      {false, false, true, ERR_NONE},
      {false, true, false, ERR_NONE},
      {false, true, true, ERR_NONE},
      {true, false, false, ERR_FILE_COMBINATION},
      {true, false, true, ERR_FILE_COMBINATION},
      {true, true, false, ERR_FILE_COMBINATION},
      {true, true, true, ERR_NONE},
  };
  for (const Case& c : cases) {
    // The flags print as 0/1 digits, so "101" names the SBOOT-and-NK row in a failure message.
    SCOPED_TRACE(::testing::Message() << c.sboot << c.eboot << c.nk);
    EXPECT_EQ(CombinationOutcome(c.sboot, c.eboot, c.nk), c.outcome);
  }
}

// Keeps candidates in call order, so candidates[1] is the second file the scan looked at.
class RecordingObserver : public ScanObserver {
 public:
  void OnCandidate(const ScanCandidate& candidate) override { candidates.push_back(candidate); }
  std::vector<ScanCandidate> candidates;
};

class ScanImageTest : public testing::DeviceTest {
 protected:
  ScanOutcome Scan() { return ScanImage(ctx); }
  // Replaces all option flags with OPTION_QUIET alone and sets the name that the quiet search
  // looks for.
  void Quiet(const std::string& name) {
    state.OptionFlags = OPTION_QUIET;
    sharedArgs.pfuFileName = name;
  }
  // Converts the stored wide name to UTF-8; a part with no stored name compares as "".
  std::string Name(const WideText260& text) const { return testing::U8(WideView(text)); }
  // Default BlockFields produce blocks that pass validation, and their revision text "11" appears
  // in the gate line as SB[11], EB[11], NK[11].
  void WriteFullPackage(const std::string& name, bool inRoot = false) {
    const fwtool::BlockFields good;
    if (inRoot) {
      WriteRoot(name, Package(&good, &good, &good));
    } else {
      WriteCard(name, Package(&good, &good, &good));
    }
  }

  // CheckImageFile logs the TOC line only after the ROM signature matches, so these lines show
  // that each default image got that far; the numbers come from the images that Image() builds.
  static constexpr const char* kSbootToc =
      "[FirmLoader] Found TOC of '\\Storage Card\\SBOOT.OUT': Size=60000, TocSig=0x43454345, TocAddr=0xa800, "
      "TocOffset=0xa000\r\n";
  static constexpr const char* kEbootToc =
      "[FirmLoader] Found TOC of '\\Storage Card\\EBOOT.OUT': Size=262144, TocSig=0x43454345, TocAddr=0x80800000, "
      "TocOffset=0x30000\r\n";
  static constexpr const char* kNkToc =
      "[FirmLoader] Found TOC of '\\Storage Card\\NK.OUT': Size=10485760, TocSig=0x43454345, TocAddr=0x82800000, "
      "TocOffset=0x2280000\r\n";
};

// The card is searched before the root, so the card hit is logged "in SD". The count line, the
// revision gate line and the success line follow before the SBOOT/EBOOT/NK summary.
TEST_F(ScanImageTest, QuietPackageOnTheCard) {
  WriteFullPackage("TZ1.PFU");
  Quiet("tz1.pfu");  // the device matches names without regard to case
  EXPECT_EQ(Scan(), ERR_NONE);
  EXPECT_THAT(
      Lines(),
      ElementsAre("[FirmLoader] Find PFU Image(w/ QUIET)\r\n", "[FirmLoader] Found PFU Image in SD\r\n",
                  "[FirmLoader] FindPFUImageFile: 1\r\n", "[FirmLoader] ScanImage02 : SB[11], EB[11], NK[11]\r\n",
                  "[FirmLoader] Found PFU Image!\r\n", "[FirmLoader] ScanImage: SBOOT=1, EBOOT=1, NK=1\r\n"));
  EXPECT_EQ(Name(state.PackageFile), "TZ1.PFU");
  EXPECT_EQ(state.PackageNameGiven, 1u);
  EXPECT_EQ(state.PackageOnCard, 1u);
  EXPECT_EQ(state.PackageInRoot, 0u);
}

// Finding the package only in the root logs "in FAT" and sets PackageInRoot instead of
// PackageOnCard.
TEST_F(ScanImageTest, QuietPackageInTheRoot) {
  WriteFullPackage("TZ1.PFU", true);
  Quiet("TZ1.PFU");
  EXPECT_EQ(Scan(), ERR_NONE);
  EXPECT_THAT(
      Lines(),
      ElementsAre("[FirmLoader] Find PFU Image(w/ QUIET)\r\n", "[FirmLoader] Found PFU Image in FAT\r\n",
                  "[FirmLoader] FindPFUImageFile: 1\r\n", "[FirmLoader] ScanImage02 : SB[11], EB[11], NK[11]\r\n",
                  "[FirmLoader] Found PFU Image!\r\n", "[FirmLoader] ScanImage: SBOOT=1, EBOOT=1, NK=1\r\n"));
  EXPECT_EQ(state.PackageInRoot, 1u);
  EXPECT_EQ(state.PackageOnCard, 0u);
}

// An empty quiet name stops the scan before any search, so PackageNameGiven stays 0 even though
// TZ1.PFU exists.
TEST_F(ScanImageTest, QuietWithoutNameSearchesNothing) {
  WriteFullPackage("TZ1.PFU");
  Quiet("");
  EXPECT_EQ(Scan(), ERR_FILE_NONAME);
  EXPECT_THAT(Lines(), ElementsAre("[FirmLoader] Find PFU Image(w/ QUIET)\r\n",
                                   "[FirmLoader] -q option requires file name.\r\n"));
  EXPECT_EQ(state.PackageNameGiven, 0u);
}

// A quiet name that is not found ends the scan with ERR_FILE_NOTFOUND. NK.OUT on the card is never
// looked at, so NkFile stays empty.
TEST_F(ScanImageTest, QuietNameNotFoundSearchesNoSeparateImage) {
  WriteFullPackage("TZ1.PFU");
  WriteCard("NK.OUT", Image(ImageType::nk));
  Quiet("TZ2.PFU");
  EXPECT_EQ(Scan(), ERR_FILE_NOTFOUND);
  EXPECT_THAT(Lines(),
              ElementsAre("[FirmLoader] Find PFU Image(w/ QUIET)\r\n", "[FirmLoader] Can't not find file\r\n"));
  EXPECT_EQ(state.PackageNameGiven, 1u);
  EXPECT_TRUE(WideView(state.NkFile).empty());
}

// Every name here carries a separator, a drive prefix, a parent reference or a wildcard. Each is
// refused before any search, even though TZ1.PFU exists in both folders.
TEST_F(ScanImageTest, QuietNameMustBeAPlainFileName) {
  WriteFullPackage("TZ1.PFU");
  WriteFullPackage("TZ1.PFU", true);
  const char* names[] = {"..\\TZ1.PFU", "\\TZ1.PFU", "sub/TZ1.PFU", "C:TZ1.PFU", "..", "TZ*.PFU", "TZ?.PFU"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    state = FirmLoaderState{};
    ClearLines();
    Quiet(name);
    EXPECT_EQ(Scan(), ERR_FILE_NOTFOUND);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // rfind with start position 0 only matches at index 0, so this is a prefix test on the second
    // log line.
    EXPECT_EQ(lines[1].rfind(std::string("[FirmLoader] |#| Package name '") + name + "' is not a plain file name (", 0),
              0u);
    EXPECT_EQ(state.PackageNameGiven, 1u);
    EXPECT_EQ(state.PackageOnCard + state.PackageInRoot, 0u);
  }
}

TEST_F(ScanImageTest, QuietNameTooLongForTheCardPathIsLookedForInTheRoot) {
  // "\Storage Card\" is 14 characters, and 14 + 250 = 264 exceeds the 259 characters a 260-element
  // buffer leaves beside the NUL, while "\" + 250 = 251 fits. The card attempt is logged as too
  // long and the root copy is used.
  const std::string name = "TZ" + std::string(244, 'x') + ".PFU";  // 250 characters: fits "\" but not "\Storage Card\"
  WriteFullPackage(name);
  WriteFullPackage(name, true);
  Quiet(name);
  EXPECT_EQ(Scan(), ERR_NONE);
  const auto lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "[FirmLoader] |#| Path '\\Storage Card\\" + name + "' Is Too Long!\r\n");
  EXPECT_EQ(lines[2], "[FirmLoader] Found PFU Image in FAT\r\n");
}

// No package exists, so the scan logs the failed root pattern search and moves on to the separate
// images. Each kind then finds and counts exactly one file.
TEST_F(ScanImageTest, InteractiveSeparateImages) {
  WriteCard("SBOOT.OUT", Image(ImageType::sboot));
  WriteCard("EBOOT.OUT", Image(ImageType::eboot));
  WriteCard("NK.OUT", Image(ImageType::nk));
  sharedArgs.pfuFileName = "TZ1.PFU";  // interactive runs search by pattern, whatever the name
  EXPECT_EQ(Scan(), ERR_NONE);
  EXPECT_THAT(
      Lines(),
      ElementsAre("[FirmLoader] Find PFU Image(wo/ QUIET)\r\n",
                  "[FirmLoader] |#| FindFirstFile('\\TZ*.PFU') Failed!(errno=2)\r\n",
                  "[FirmLoader] Could Not Find PFU Image! Normal Update Process!\r\n",
                  "[FirmLoader] FindImageFile: \\Storage Card\\SBOOT*.OUT\r\n", kSbootToc,
                  "[FirmLoader] FindImageFile: 1\r\n", "[FirmLoader] FindImageFile: \\Storage Card\\EBOOT*.OUT\r\n",
                  kEbootToc, "[FirmLoader] FindImageFile: 1\r\n",
                  "[FirmLoader] FindImageFile: \\Storage Card\\NK*.OUT\r\n", kNkToc,
                  "[FirmLoader] FindImageFile: 1\r\n", "[FirmLoader] ScanImage: SBOOT=1, EBOOT=1, NK=1\r\n"));
  EXPECT_EQ(Name(state.SbootFile), "SBOOT.OUT");
  EXPECT_EQ(Name(state.EbootFile), "EBOOT.OUT");
  EXPECT_EQ(Name(state.NkFile), "NK.OUT");
  EXPECT_TRUE(WideView(state.PackageFile).empty());
}

// For each kind, a failed pattern search is followed by one fixed fallback name (SBOOT.NB0,
// EBOOT.OUT, NK.OUT). All three zero counts end in "Could Not Find Image" and ERR_FILE_NOTFOUND.
TEST_F(ScanImageTest, InteractiveNothingFound) {
  WriteCard("IPL.OUT", Image(ImageType::sboot));  // IPL files are never searched
  EXPECT_EQ(Scan(), ERR_FILE_NOTFOUND);
  EXPECT_THAT(Lines(), ElementsAre("[FirmLoader] Find PFU Image(wo/ QUIET)\r\n",
                                   "[FirmLoader] |#| FindFirstFile('\\TZ*.PFU') Failed!(errno=2)\r\n",
                                   "[FirmLoader] Could Not Find PFU Image! Normal Update Process!\r\n",
                                   "[FirmLoader] FindImageFile: \\Storage Card\\SBOOT*.OUT\r\n",
                                   "[FirmLoader] |#| FindFirstFile('SBOOT*.OUT') Failed!(errno=2)\r\n",
                                   "[FirmLoader] FindImageFile: \\Storage Card\\SBOOT.NB0\r\n",
                                   "[FirmLoader] |#| FindFirstFile('SBOOT.NB0') Failed!(errno=2)\r\n",
                                   "[FirmLoader] FindImageFile: \\Storage Card\\EBOOT*.OUT\r\n",
                                   "[FirmLoader] |#| FindFirstFile('EBOOT*.OUT') Failed!(errno=2)\r\n",
                                   "[FirmLoader] FindImageFile: \\Storage Card\\EBOOT.OUT\r\n",
                                   "[FirmLoader] |#| FindFirstFile('EBOOT.OUT') Failed!(errno=2)\r\n",
                                   "[FirmLoader] FindImageFile: \\Storage Card\\NK*.OUT\r\n",
                                   "[FirmLoader] |#| FindFirstFile('NK*.OUT') Failed!(errno=2)\r\n",
                                   "[FirmLoader] FindImageFile: \\Storage Card\\NK.OUT\r\n",
                                   "[FirmLoader] |#| FindFirstFile('NK.OUT') Failed!(errno=2)\r\n",
                                   "[FirmLoader] ScanImage: SBOOT=0, EBOOT=0, NK=0\r\n",
                                   "[FirmLoader] |#| Could Not Find Image!\r\n"));
}

// A missing card folder acts as a folder with no matches, and the root package is still found.
TEST_F(ScanImageTest, MissingCardFolderIsNoMatch) {
  std::filesystem::remove(cardDir);
  WriteFullPackage("TZ7.PFU", true);
  EXPECT_EQ(Scan(), ERR_NONE);
  EXPECT_EQ(Lines()[1], "[FirmLoader] Found PFU Image in FAT\r\n");
  EXPECT_EQ(Name(state.PackageFile), "TZ7.PFU");
}

// With several copies, the name left in the state is the last one counted, e.g. SBOOT2.OUT. The
// error text lists every kind that had more than one copy.
TEST_F(ScanImageTest, SeparateImageCombinations) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // SBOOT*, EBOOT*, NK* names get valid images; others listed below
    ScanOutcome outcome;
    std::string errorText;
    std::string sbootFile, ebootFile, nkFile;
  };
  // clang-format off
  const Case cases[] = {
      {"NK alone", {"NK.OUT"}, ERR_NONE, "", "", "", "NK.OUT"},
      {"EBOOT alone", {"EBOOT1.OUT"}, ERR_NONE, "", "", "EBOOT1.OUT", ""},
      {"EBOOT and NK", {"EBOOT.OUT", "NK2.OUT"}, ERR_NONE, "", "", "EBOOT.OUT", "NK2.OUT"},
      {"SBOOT and NK without EBOOT", {"SBOOT.OUT", "NK.OUT"}, ERR_FILE_COMBINATION, "", "SBOOT.OUT", "", "NK.OUT"},
      {"SBOOT alone", {"SBOOT.OUT"}, ERR_FILE_COMBINATION, "", "SBOOT.OUT", "", ""},
      {"SBOOT and EBOOT", {"SBOOT.OUT", "EBOOT.OUT"}, ERR_FILE_COMBINATION, "", "SBOOT.OUT", "EBOOT.OUT", ""},
      {"SBOOT.NB0 fallback with NK", {"SBOOT.NB0", "NK.OUT"}, ERR_NONE, "", "SBOOT.NB0", "", "NK.OUT"},
      {"two SBOOT and two NK", {"SBOOT.OUT", "SBOOT2.OUT", "EBOOT.OUT", "NK.OUT", "NK1.OUT"}, ERR_FILE_MULTICOPYES,
       "Error: multiple SBOOT,NK image files are not allowed!", "SBOOT2.OUT", "EBOOT.OUT", "NK1.OUT"},
      {"two EBOOT", {"EBOOT.OUT", "EBOOTX.OUT"}, ERR_FILE_MULTICOPYES,
       "Error: multiple EBOOT image files are not allowed!", "", "EBOOTX.OUT", ""},
      {"all three twice", {"SBOOT1.OUT", "SBOOT2.OUT", "EBOOT1.OUT", "EBOOT2.OUT", "NK1.OUT", "NK2.OUT"},
       ERR_FILE_MULTICOPYES, "Error: multiple SBOOT,EBOOT,NK image files are not allowed!", "SBOOT2.OUT",
       "EBOOT2.OUT", "NK2.OUT"},
      {"IPL files change nothing", {"IPL.OUT", "IPL.NB0", "NK.OUT"}, ERR_NONE, "", "", "", "NK.OUT"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The card folder is rebuilt for each case, so files from an earlier case cannot add matches.
    std::filesystem::remove_all(cardDir);
    std::filesystem::create_directory(cardDir);
    state = FirmLoaderState{};
    for (const std::string& file : c.files) {
      // Files are typed by name prefix. IPL files get valid SBOOT images, so only their names keep
      // them out of the search.
      const ImageType type = file.rfind("SBOOT", 0) == 0 || file.rfind("IPL", 0) == 0 ? ImageType::sboot
                             : file.rfind("EBOOT", 0) == 0                            ? ImageType::eboot
                                                                                      : ImageType::nk;
      WriteCard(file, Image(type));
    }
    EXPECT_EQ(Scan(), c.outcome);
    EXPECT_EQ(ErrorText(), c.errorText);
    EXPECT_EQ(Name(state.SbootFile), c.sbootFile);
    EXPECT_EQ(Name(state.EbootFile), c.ebootFile);
    EXPECT_EQ(Name(state.NkFile), c.nkFile);
  }
}

// A 100000-byte EBOOT fails the size limit with CHK_MISMATCH, so the count is 0 and the outcome is
// ERR_FILE_NOTFOUND. EbootFile still holds the name that was tried.
TEST_F(ScanImageTest, FallbackNameOfAFailedImageStaysForTheDisplayButDoesNotCount) {
  fwtool::ImageRecipe badEboot;
  badEboot.type = ImageType::eboot;
  badEboot.size = 100000;  // below the EBOOT limits
  WriteCard("EBOOT.OUT", fwtool::BuildImage(badEboot));
  EXPECT_EQ(Scan(), ERR_FILE_NOTFOUND);
  EXPECT_EQ(Name(state.EbootFile), "EBOOT.OUT");
  const auto lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[FirmLoader] ScanImage: SBOOT=0, EBOOT=0, NK=0\r\n"), lines.end());
}

// "\Storage Card\" (14) + 37 characters + NUL = 52, which fills kImagePathLength exactly, while 38
// characters would need 53. The observer sees only the fitting file, which shows the long name is
// never opened.
TEST_F(ScanImageTest, ImageNamesLongerThanThePathBufferAreSkipped) {
  const std::string fits = "NK" + std::string(31, 'a') + ".OUT";     // 37 characters
  const std::string tooLong = "NK" + std::string(32, 'b') + ".OUT";  // 38 characters
  WriteCard(fits, Image(ImageType::nk));
  WriteCard(tooLong, Image(ImageType::nk));
  RecordingObserver observer;
  ctx.observer = &observer;
  EXPECT_EQ(Scan(), ERR_NONE);  // only the 37-character name counts
  EXPECT_EQ(Name(state.NkFile), fits);
  const auto lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[FirmLoader] |#| Name '" + tooLong + "' Is Too Long! Skipped.\r\n"),
            lines.end());
  ASSERT_EQ(observer.candidates.size(), 1u);
  EXPECT_EQ(testing::U8(observer.candidates[0].path), "\\Storage Card\\" + fits);

  // With the long name alone nothing counts, and it is never opened.
  std::filesystem::remove(std::filesystem::path(cardDir) / fits);
  state = FirmLoaderState{};
  observer.candidates.clear();
  EXPECT_EQ(Scan(), ERR_FILE_NOTFOUND);
  EXPECT_TRUE(observer.candidates.empty());
}

// 14 + 245 = 259 characters, plus NUL fills WideText260. The 246-character name would need 261 and
// is skipped.
TEST_F(ScanImageTest, PackageNamesLongerThanThePathBufferAreSkipped) {
  const std::string fits = "TZ" + std::string(239, 'a') + ".PFU";     // "\Storage Card\" + 245 = 259 characters
  const std::string tooLong = "TZ" + std::string(240, 'b') + ".PFU";  // 260 characters: no room for the NUL
  WriteFullPackage(fits);
  WriteFullPackage(tooLong);
  EXPECT_EQ(Scan(), ERR_NONE);
  EXPECT_EQ(Name(state.PackageFile), fits);
  const auto lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[FirmLoader] |#| Name '" + tooLong + "' Is Too Long! Skipped.\r\n"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[FirmLoader] FindPFUImageFile: 1\r\n"), lines.end());
}

// Both card packages count, so the count is 2 and the outcome is ERR_FILE_MULTICOPYES. The root is
// not searched once the card has counted packages, and PackageFile keeps the last counted name.
TEST_F(ScanImageTest, TwoPackagesOnTheCard) {
  WriteFullPackage("TZ1.PFU");
  WriteFullPackage("TZ2.PFU");
  WriteFullPackage("TZ3.PFU", true);  // not looked at: the card has packages
  RecordingObserver observer;
  ctx.observer = &observer;
  EXPECT_EQ(Scan(), ERR_FILE_MULTICOPYES);
  EXPECT_EQ(ErrorText(), "Error: Multiple 'TZ480' image files are not allowed!");
  EXPECT_EQ(state.PackageInRoot, 0u);
  EXPECT_EQ(Name(state.PackageFile), "TZ2.PFU");
  EXPECT_THAT(Lines(), ElementsAre("[FirmLoader] Find PFU Image(wo/ QUIET)\r\n",
                                   "[FirmLoader] Found PFU Image in SD\r\n", "[FirmLoader] FindPFUImageFile: 2\r\n",
                                   "[FirmLoader] ScanImage02 : SB[11], EB[11], NK[11]\r\n",
                                   "[FirmLoader] Found PFU Image!\r\n", "[FirmLoader] |#| ERR_FILE_MULTICOPYES\r\n"));
  ASSERT_EQ(observer.candidates.size(), 2u);
  EXPECT_EQ(testing::U8(observer.candidates[1].path), "\\Storage Card\\TZ2.PFU");
  EXPECT_EQ(observer.candidates[1].kind, ImageKind::package);
  EXPECT_TRUE(observer.candidates[1].counted);
}

// The foreign magic in TZ2's EBOOT block yields CHK_FOREIGN, so TZ2 does not count. With one
// counted package the scan succeeds, and PackageFile stays TZ1.PFU: the last counted name, not the
// last matched one.
TEST_F(ScanImageTest, ForeignPackageDoesNotCountBesideAValidOne) {
  const fwtool::BlockFields good;
  fwtool::BlockFields foreign;
  foreign.magic = "XX_1277560600";
  WriteCard("TZ1.PFU", Package(&good, &good, &good));
  WriteCard("TZ2.PFU", Package(&good, &foreign, &good));
  RecordingObserver observer;
  ctx.observer = &observer;
  EXPECT_EQ(Scan(), ERR_NONE);
  EXPECT_EQ(Name(state.PackageFile), "TZ1.PFU");
  ASSERT_EQ(observer.candidates.size(), 2u);
  EXPECT_EQ(observer.candidates[1].result, CHK_FOREIGN);
  EXPECT_FALSE(observer.candidates[1].counted);
}

TEST_F(ScanImageTest, PackageRefusedForThePanelFallsBackToSeparateImages) {
  // On a new-panel device, revision 11.05 C1 fails the rule because the digit '1' is below '2'.
  // The package does not count, so the scan falls back to the separate images. PackageInfoLoaded
  // shows the package blocks were still read.
  sharedArgs.newLcdPanel = 1;
  const auto old = Version("11", "05", "C1");
  WriteCard("TZ1.PFU", Package(&old, &old, &old));
  EXPECT_EQ(Scan(), ERR_FILE_NOTFOUND);  // no separate image either
  EXPECT_EQ(ErrorText(), "Device with new LCD, requires 11.05 C2 or later");
  const auto lines = Lines();
  EXPECT_EQ(lines[2], "[FirmLoader] FindPFUImageFile: 0\r\n");
  EXPECT_EQ(lines[3], "[FirmLoader] Could Not Find PFU Image! Normal Update Process!\r\n");
  EXPECT_EQ(state.PackageInfoLoaded, 1u);

  // With separate images that pass, the panel message stays but the scan succeeds.
  ClearLines();
  // The panel error text set during the package check survives a later successful scan.
  WriteCard("NK.OUT", Image(ImageType::nk));
  EXPECT_EQ(Scan(), ERR_NONE);
  EXPECT_EQ(ErrorText(), "Device with new LCD, requires 11.05 C2 or later");
}

// Listed revision triples pass; an unaccepted revision in any slot refuses the package. An empty
// revision or a missing part fails before the gate line is logged.
TEST_F(ScanImageTest, RevisionGate) {
  struct Case {
    const char* name;
    std::optional<std::string> sboot, eboot, nk;  // revision texts of present parts
    ScanOutcome outcome;
    bool gateLine;
  };
  const Case cases[] = {
      {"10 11 10", "10", "11", "10", ERR_NONE, true},
      {"11 11 11", "11", "11", "11", ERR_NONE, true},
      {"10 99 10", "10", "99", "10", ERR_FILE_NOTFOUND, true},
      {"01 10 10", "01", "10", "10", ERR_FILE_NOTFOUND, true},
      {"empty EBOOT revision", "10", "", "10", ERR_FILE_NOTFOUND, false},
      {"no SBOOT part", std::nullopt, "11", "11", ERR_FILE_NOTFOUND, false},
      {"no NK part", "11", "11", std::nullopt, ERR_FILE_NOTFOUND, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = FirmLoaderState{};
    ClearLines();
    // An absent part is passed to Package as nullptr, so that block is left out of the file.
    std::optional<fwtool::BlockFields> sb, eb, nk;
    if (c.sboot) sb = Version(*c.sboot, "05", "C2");
    if (c.eboot) eb = Version(*c.eboot, "05", "C2");
    if (c.nk) nk = Version(*c.nk, "05", "C2");
    WriteCard("TZ1.PFU", Package(sb ? &*sb : nullptr, eb ? &*eb : nullptr, nk ? &*nk : nullptr));
    EXPECT_EQ(Scan(), c.outcome);
    const auto lines = Lines();
    // Absent parts print as empty brackets, matching the form of the gate line.
    const std::string gate = "[FirmLoader] ScanImage02 : SB[" + c.sboot.value_or("") + "], EB[" + c.eboot.value_or("") +
                             "], NK[" + c.nk.value_or("") + "]\r\n";
    EXPECT_EQ(std::find(lines.begin(), lines.end(), gate) != lines.end(), c.gateLine);
    // A gate refusal never goes on to the separate images.
    EXPECT_EQ(
        std::find(lines.begin(), lines.end(), "[FirmLoader] Could Not Find PFU Image! Normal Update Process!\r\n"),
        lines.end());
  }
}

TEST_F(ScanImageTest, PackageWithoutEbootIsEbootlessCombination) {
  const fwtool::BlockFields good;
  WriteCard("TZ1.PFU", Package(&good, nullptr, &good));
  // The EBOOT slot still holds a block from an earlier read, so the gate passes...
  state.NewEbootInfo = fwtool::BuildBlock(good);
  EXPECT_EQ(Scan(), ERR_FILE_COMBINATION);  // ...and SBOOT without EBOOT may not be installed
  // The summary counts EBOOT as 0 even though the EBOOT info slot holds a valid block, because the
  // package carried no EBOOT part.
  EXPECT_EQ(Lines().back(), "[FirmLoader] ScanImage: SBOOT=1, EBOOT=0, NK=1\r\n");
}

}  // namespace
}  // namespace firmloader
