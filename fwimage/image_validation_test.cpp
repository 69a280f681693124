/*
 * Tests of the new-panel version rule and of CheckImageFile, run on images and blocks built by the
 * test support and written to the card of a simulated device. Most tests are tables looped under
 * SCOPED_TRACE, so a failure names its row. Each row checks the returned CHK_* bits, the debug
 * lines logged and, where it matters, ErrorText or the block read. The fixture's Check writes the
 * image as IMAGE.OUT and validates it, and a FaultyFileSystem wrapped around the same files
 * injects an error at a chosen seek position or numbered read.
 */
#include "fwimage/image_validation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/fwimage_test_support.h"

namespace firmloader {
namespace {

using fwtool::ImageType;
using ::testing::ElementsAre;
using testing::Version;

// Expected values: on revision 11, minor 05 needs a suffix of C2 or above ("C1", "B9" and empty
// fail; "D0" and lowercase "c0" pass), and a higher minor passes with any suffix. On revision 10,
// 07 and above pass. Revisions 12 and empty always fail.
TEST(IsNewLcdCompatibleTest, VersionRule) {
  struct Case {
    std::string revision, minor, suffix;
    int compatible;
  };
  // clang-format off
  const Case cases[] = {
      {"11", "05", "C1", 0}, {"11", "05", "C2", 1}, {"11", "05", "C9", 1}, {"11", "05", "D0", 1},
      {"11", "05", "c0", 1}, {"11", "05", "B9", 0}, {"11", "05", "", 0},   {"11", "04", "Z9", 0},
      {"11", "06", "", 1},   {"11", "6", "A0", 1},  {"11", "5", "C2", 1},  {"10", "06", "Z9", 0},
      {"10", "07", "", 1},   {"10", "12", "", 1},   {"12", "99", "Z9", 0}, {"", "99", "Z9", 0},
      // Bytes of 0x80 and above compare as negative values.
      {"11", "05", "\xC3" "2", 0}, {"11", "05", "C\xB2", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The trace joins the three parts, so a failing row shows as, for example, "11.05 C1".
    SCOPED_TRACE(c.revision + "." + c.minor + " " + c.suffix);
    EXPECT_EQ(IsNewLcdCompatible(fwtool::BuildBlock(Version(c.revision, c.minor, c.suffix))), c.compatible);
  }
}

// currentInfo is passed as state.CurrentImageInfo only because the signature needs it;
// RunningDevicesVersionPlaysNoPart shows it decides nothing.
class CheckImageFileTest : public testing::DeviceTest {
 protected:
  // The tables name kinds by number, and KindOfNumber turns that number into the ImageKind the
  // validation takes.
  std::uint8_t Check(int kind, const fwtool::ImageRecipe& recipe, ImageInfoBlock& into) {
    WriteCard("IMAGE.OUT", fwtool::BuildImage(recipe));
    return CheckImageFile(ctx, KindOfNumber(kind), u"\\Storage Card\\IMAGE.OUT", into, state.CurrentImageInfo);
  }
  // Without a target the block is read into state.NewNkInfo, whatever the kind.
  std::uint8_t Check(int kind, const fwtool::ImageRecipe& recipe) { return Check(kind, recipe, state.NewNkInfo); }
};

// A {} field leaves that value to the recipe, so each row varies one value. Each one-past row
// shows both ends are inclusive. SBOOT (0) has size 60000..65536, TOC offset 0x9000..0xB000 and
// address 0xA000..0xB000. EBOOT (2) has size 0x40000..0x80000, offset 0x20000..0x40000 and address
// 0x80000000..0x81000000. Kind 6 has size 0xA00000..0x4000000, offset 0x1000000..0x3500000 and
// address 0x81000000..0x84000000.
TEST_F(CheckImageFileTest, LimitsOfEachKindOnBothSides) {
  struct Case {
    const char* name;
    int kind;
    ImageType type;
    std::optional<std::uint32_t> size, tocOffset, tocAddress;
    std::uint8_t result;
    const char* lastLine;  // the log line that reports, when the result is not CHK_OK
  };
  // clang-format off
  const Case cases[] = {
      {"sboot smallest", 0, ImageType::sboot, 60000, {}, {}, CHK_OK, nullptr},
      {"sboot largest", 0, ImageType::sboot, 65536, {}, {}, CHK_OK, nullptr},
      {"sboot too small", 0, ImageType::sboot, 59999, {}, {}, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_SBOOT: File Size Is Mismatched!(size=59999)\r\n"},
      {"sboot too large", 0, ImageType::sboot, 65537, {}, {}, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_SBOOT: File Size Is Mismatched!(size=65537)\r\n"},
      {"sboot toc offset low end", 0, ImageType::sboot, {}, 0x9000, {}, CHK_OK, nullptr},
      {"sboot toc offset high end", 0, ImageType::sboot, {}, 0xB000, {}, CHK_OK, nullptr},
      {"sboot toc offset below", 0, ImageType::sboot, {}, 0x8FFF, {}, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_SBOOT: TOC Offset Is Mismatched!(offset=0x8fff)\r\n"},
      {"sboot toc offset above", 0, ImageType::sboot, {}, 0xB001, {}, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_SBOOT: TOC Offset Is Mismatched!(offset=0xb001)\r\n"},
      {"sboot toc address ends", 0, ImageType::sboot, {}, {}, 0xA000, CHK_OK, nullptr},
      {"sboot toc address high end", 0, ImageType::sboot, {}, {}, 0xB000, CHK_OK, nullptr},
      {"sboot toc address below", 0, ImageType::sboot, {}, {}, 0x9FFF, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_SBOOT: TOC Address Is Mismatched!(addr=0x9fff)\r\n"},
      {"sboot toc address above", 0, ImageType::sboot, {}, {}, 0xB001, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_SBOOT: TOC Address Is Mismatched!(addr=0xb001)\r\n"},
      {"eboot smallest", 2, ImageType::eboot, 0x40000, {}, {}, CHK_OK, nullptr},
      {"eboot largest", 2, ImageType::eboot, 0x80000, 0x40000, 0x80000000, CHK_OK, nullptr},
      {"eboot too small", 2, ImageType::eboot, 0x3FFFF, {}, {}, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_EBOOT: File Size Is Mismatched!(size=262143)\r\n"},
      {"eboot too large", 2, ImageType::eboot, 0x80001, {}, {}, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_EBOOT: File Size Is Mismatched!(size=524289)\r\n"},
      {"eboot toc offset ends", 2, ImageType::eboot, {}, 0x20000, {}, CHK_OK, nullptr},
      {"eboot toc offset below", 2, ImageType::eboot, {}, 0x1FFFF, {}, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_EBOOT: TOC Offset Is Mismatched!(offset=0x1ffff)\r\n"},
      {"eboot toc offset above", 2, ImageType::eboot, {}, 0x40001, {}, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_EBOOT: TOC Offset Is Mismatched!(offset=0x40001)\r\n"},
      {"eboot toc address high end", 2, ImageType::eboot, {}, {}, 0x81000000, CHK_OK, nullptr},
      {"eboot toc address above", 2, ImageType::eboot, {}, {}, 0x81000001, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_EBOOT: TOC Address Is Mismatched!(addr=0x81000001)\r\n"},
      {"eboot toc address below", 2, ImageType::eboot, {}, {}, 0x7FFFFFFF, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_EBOOT: TOC Address Is Mismatched!(addr=0x7fffffff)\r\n"},
      {"nk smallest", 6, ImageType::nk, 0xA00000, 0x1000000, 0x81000000, CHK_OK, nullptr},
      {"nk largest", 6, ImageType::nk, 0x4000000, 0x3500000, 0x84000000, CHK_OK, nullptr},
      {"nk too small", 6, ImageType::nk, 0x9FFFFF, {}, {}, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_FLASHIMAGE: File Size Is Mismatched!(size=10485759)\r\n"},
      {"nk too large", 6, ImageType::nk, 0x4000001, {}, {}, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_FLASHIMAGE: File Size Is Mismatched!(size=67108865)\r\n"},
      {"nk toc offset below", 6, ImageType::nk, {}, 0xFFFFFF, {}, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_FLASHIMAGE: TOC Offset Is Mismatched!(offset=0xffffff)\r\n"},
      {"nk toc offset above", 6, ImageType::nk, {}, 0x3500001, {}, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_FLASHIMAGE: TOC Offset Is Mismatched!(offset=0x3500001)\r\n"},
      {"nk toc address below", 6, ImageType::nk, {}, {}, 0x80FFFFFF, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_FLASHIMAGE: TOC Address Is Mismatched!(addr=0x80ffffff)\r\n"},
      {"nk toc address above", 6, ImageType::nk, {}, {}, 0x84000001, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_FLASHIMAGE: TOC Address Is Mismatched!(addr=0x84000001)\r\n"},
      // Size first, then TOC offset, then TOC address: only the first failure is reported.
      {"sboot all three wrong", 0, ImageType::sboot, 1200, 0, 0, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_SBOOT: File Size Is Mismatched!(size=1200)\r\n"},
      {"sboot offset and address wrong", 0, ImageType::sboot, {}, 0, 0, CHK_MISMATCH,
       "[FirmLoader] |#| IMAGE_TYPE_SBOOT: TOC Offset Is Mismatched!(offset=0x0)\r\n"},
      // Kinds without limits pass whatever their size and TOC values.
      {"kind 1 unlimited", 1, ImageType::sboot, 1136, 0, 0, CHK_OK, nullptr},
      {"kind 3 unlimited", 3, ImageType::eboot, 0xFFFFFF, 1, 1, CHK_OK, nullptr},
      {"kind 5 unlimited", 5, ImageType::sboot, 5000, 7, 7, CHK_OK, nullptr},
      {"kind 7 unlimited", 7, ImageType::nk, 2000, 0xFFFFFFFF, 0, CHK_OK, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log collects across calls, so it is cleared before each row to keep the line counts per
    // run.
    ClearLines();
    fwtool::ImageRecipe recipe;
    recipe.type = c.type;
    recipe.size = c.size;
    recipe.tocOffset = c.tocOffset;
    recipe.tocAddress = c.tocAddress;
    EXPECT_EQ(Check(c.kind, recipe), c.result);
    const auto lines = Lines();
    // The Found TOC line comes first on every run here. A refusal adds exactly one line after it
    // and an acceptance adds none.
    ASSERT_FALSE(lines.empty());
    if (c.lastLine != nullptr) {
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines.back(), c.lastLine);
    } else {
      EXPECT_EQ(lines.size(), 1u);
    }
    // rfind with position 0 matches only at the start, so this is a prefix test on the first line.
    EXPECT_EQ(lines.front().rfind("[FirmLoader] Found TOC of '\\Storage Card\\IMAGE.OUT': Size=", 0), 0u);
  }
}

// Size is logged in decimal (0x50000 is 327680), and the TOC values in hex with lowercase digits,
// as 0x2abcd.
TEST_F(CheckImageFileTest, FoundTocLineCarriesEveryValue) {
  fwtool::ImageRecipe recipe;
  recipe.type = ImageType::eboot;
  recipe.size = 0x50000;
  recipe.tocAddress = 0x80001000;
  recipe.tocOffset = 0x2ABCD;
  EXPECT_EQ(Check(2, recipe), CHK_OK);
  EXPECT_THAT(Lines(), ElementsAre("[FirmLoader] Found TOC of '\\Storage Card\\IMAGE.OUT': Size=327680, "
                                   "TocSig=0x43454345, TocAddr=0x80001000, TocOffset=0x2abcd\r\n"));
}

// The rows show the order of the tests. A wrong magic is refused alone with one line. An unlisted
// revision gives CHK_FOREIGN | CHK_MISMATCH (0x0C). On a new-panel device the panel rule is tested
// before the revision and logs nothing, only ErrorText. The ROM signature is tested last. Only a
// panel value of 1 counts as the new panel, and 2 does not.
TEST_F(CheckImageFileTest, BlockTestsInTheirOrder) {
  struct Case {
    const char* name;
    fwtool::BlockFields block;
    std::uint32_t newLcdPanel;
    std::uint32_t signature;
    std::uint8_t result;
    std::vector<std::string> lines;
    std::string errorText;
  };
  fwtool::BlockFields wrongMagic;
  wrongMagic.magic = "TZ_1277560601";
  fwtool::BlockFields longMagic;
  longMagic.magic = "TZ_12775606000";  // one more character before the end of the field
  // This is the line the default kind-6 recipe produces: Size=10485760 is 0xA00000, that kind's
  // smallest allowed size.
  const std::string found =
      "[FirmLoader] Found TOC of '\\Storage Card\\IMAGE.OUT': Size=10485760, TocSig=0x43454345, "
      "TocAddr=0x82800000, TocOffset=0x2280000\r\n";
  // Both unlisted revisions, 12 and 1, expect this same line.
  const std::string revisionLine = "[FirmLoader] |#| H/W Revision Is Mismatched!(cur=0, new=255)\r\n";
  // clang-format off
  const Case cases[] = {
      {"accepted", Version("11", "05", "C2"), 0, 0x43454345, CHK_OK, {found}, ""},
      {"wrong magic", wrongMagic, 0, 0x43454345, CHK_FOREIGN,
       {"[FirmLoader] |#| MagicNumber in '\\Storage Card\\IMAGE.OUT' Is Mismatched!\r\n"}, ""},
      {"magic one character longer", longMagic, 1, 0x43454345, CHK_FOREIGN,
       {"[FirmLoader] |#| MagicNumber in '\\Storage Card\\IMAGE.OUT' Is Mismatched!\r\n"}, ""},
      {"revision not listed", Version("12", "09", "Z9"), 0, 0x43454345, CHK_FOREIGN | CHK_MISMATCH, {revisionLine}, ""},
      {"revision 1 not listed", Version("1", "09", "Z9"), 0, 0x43454345, 0x0C, {revisionLine}, ""},
      {"unlisted revision fails the panel rule first", Version("12", "09", "Z9"), 1, 0x43454345,
       CHK_FOREIGN | CHK_NEWLCD, {}, "Device with new LCD, requires 10.07 or later"},
      {"panel rule on revision 11", Version("11", "05", "C1"), 1, 0x43454345, CHK_NEWLCD, {},
       "Device with new LCD, requires 11.05 C2 or later"},
      {"panel rule on revision 10", Version("10", "06", "Z9"), 1, 0x43454345, CHK_NEWLCD, {},
       "Device with new LCD, requires 10.07 or later"},
      {"panel value 2 is no new panel", Version("11", "05", "C1"), 2, 0x43454345, CHK_OK, {found}, ""},
      {"panel satisfied", Version("10", "07", ""), 1, 0x43454345, CHK_OK, {found}, ""},
      {"wrong signature", Version("11", "05", "C2"), 0, 0x43454346, CHK_MISMATCH,
       {"[FirmLoader] |#| Signature Is Mismatched!\r\n"}, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLines();
    // Only panel refusals write ErrorText, so it is zeroed per row; otherwise a text left by one
    // row would appear in the next.
    state.ErrorText.fill(0);
    sharedArgs.newLcdPanel = c.newLcdPanel;
    fwtool::ImageRecipe recipe;
    recipe.type = ImageType::nk;
    recipe.block = c.block;
    // 0x43454346 is one above the accepted value, enough for the signature test to fail.
    recipe.romSignature = c.signature;
    // A fresh block per row, so the byte comparison below shows what this run read, even on a
    // refusal.
    ImageInfoBlock into;
    EXPECT_EQ(Check(6, recipe, into), c.result);
    EXPECT_EQ(Lines(), c.lines);
    // An empty expected text means ErrorText was left all zero.
    EXPECT_EQ(ErrorText(), c.errorText);
    // The block stays in the instance whatever the result.
    EXPECT_EQ(into.bytes, fwtool::BuildBlock(c.block).bytes);
  }
}

// A running block of 10.01 would fail the new-panel rule, yet the result is CHK_OK: only the new
// file's 11.05 C2 is judged.
TEST_F(CheckImageFileTest, RunningDevicesVersionPlaysNoPart) {
  state.CurrentImageInfo = fwtool::BuildBlock(Version("10", "01", ""));
  sharedArgs.newLcdPanel = 1;
  fwtool::ImageRecipe recipe;
  recipe.block = Version("11", "05", "C2");
  EXPECT_EQ(Check(6, recipe), CHK_OK);
}

// A missing file logs the CreateFile line without an errno, unlike the package validation's form.
TEST_F(CheckImageFileTest, AccessFailures) {
  // A missing file.
  ImageInfoBlock into;
  // Nothing has been written to the card yet, so NK.OUT does not exist.
  EXPECT_EQ(CheckImageFile(ctx, ImageKind::flashImage, u"\\Storage Card\\NK.OUT", into, state.CurrentImageInfo),
            CHK_ACCESS);
  EXPECT_THAT(Lines(), ElementsAre("[FirmLoader] |#| CreateFile('\\Storage Card\\NK.OUT') Failed!\r\n"));

  // Positioning at 256 or at 64, and the block read, fail on the device.
  WriteCard("NK.OUT", Image(ImageType::nk));
  // The faulty file system wraps the same files, and injectedError 87 is what the failure lines
  // print as errno.
  testing::FaultyFileSystem faulty(files);
  faulty.injectedError = 87;
  FirmLoaderContext faultyCtx{state, faulty, debug, sharedArgs};
  struct Case {
    const char* name;
    std::optional<std::uint32_t> failSeekAt;
    int failReadNumber;
    const char* line;
  };
  const Case cases[] = {
      {"seek to the block", 256, 0, "[FirmLoader] |#| SetFilePointer() Failed!(errno=87)\r\n"},
      {"read of the block", {}, 1, "[FirmLoader] |#| ReadFile() Failed!(errno=87)\r\n"},
      {"seek to the signature", 64, 0, "[FirmLoader] |#| SetFilePointer() Failed!(errno=87)\r\n"},
  };
  // The rows show the block is read through a seek to 256 and the first read, and the signature
  // through a seek to 64. Each of these failures is CHK_ACCESS with its own line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLines();
    faulty.failSeekAt = c.failSeekAt;
    faulty.failReadNumber = c.failReadNumber;
    EXPECT_EQ(CheckImageFile(faultyCtx, ImageKind::flashImage, u"\\Storage Card\\NK.OUT", into, state.CurrentImageInfo),
              CHK_ACCESS);
    EXPECT_THAT(Lines(), ElementsAre(c.line));
  }

  // The three word reads are not tested: a failed one leaves its value 0, and the signature fails.
  ClearLines();
  // The seek fault is cleared, so only the read fault below applies.
  faulty.failSeekAt.reset();
  // Read 2 is one of the word reads. Its failure logs nothing itself; the word stays 0 and shows
  // up only as the signature mismatch.
  faulty.failReadNumber = 2;
  EXPECT_EQ(CheckImageFile(faultyCtx, ImageKind::flashImage, u"\\Storage Card\\NK.OUT", into, state.CurrentImageInfo),
            CHK_MISMATCH);
  EXPECT_THAT(Lines(), ElementsAre("[FirmLoader] |#| Signature Is Mismatched!\r\n"));
}

// A short read is not refused by itself. Whatever the target block held before decides which test
// fails.
TEST_F(CheckImageFileTest, ShortFilesAreNeverAccepted) {
  // All zero before: the short read leaves zeros and the magic test fails.
  fwtool::ImageRecipe recipe;
  recipe.type = ImageType::sboot;
  recipe.size = 300;
  // NewSbootInfo starts all zero, so the 300-byte file's short block read leaves zeros and the
  // magic test refuses it.
  EXPECT_EQ(Check(0, recipe, state.NewSbootInfo), CHK_FOREIGN);

  // A good block from an earlier candidate stays: then the signature test fails...
  state.NewSbootInfo = fwtool::BuildBlock({});
  // 60 bytes end before position 64, where the signature is read, so the signature test fails.
  recipe.size = 60;
  EXPECT_EQ(Check(0, recipe, state.NewSbootInfo), CHK_MISMATCH);
  EXPECT_EQ(Lines().back(), "[FirmLoader] |#| Signature Is Mismatched!\r\n");

  // ...or, with the words there, the size test.
  ClearLines();
  // 200 bytes reach the words, so the file passes the signature test and fails on its size, which
  // is below SBOOT's 60000.
  recipe.size = 200;
  EXPECT_EQ(Check(0, recipe, state.NewSbootInfo), CHK_MISMATCH);
  EXPECT_EQ(Lines().back(), "[FirmLoader] |#| IMAGE_TYPE_SBOOT: File Size Is Mismatched!(size=200)\r\n");
}

}  // namespace
}  // namespace firmloader
