#include "fwimage/package_validation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fwimage/image_validation.h"
#include "testing/fwimage_test_support.h"

namespace firmloader {
namespace {

using fwtool::ImageType;
using ::testing::ElementsAre;
using testing::Version;

class CheckPFUImageFileTest : public testing::DeviceTest {
 protected:
  std::uint8_t Check(const fwtool::FileImage& package) {
    WriteCard("TZ1.PFU", package);
    return CheckPFUImageFile(ctx, u"\\Storage Card\\TZ1.PFU", state.NewSbootInfo, state.NewEbootInfo, state.NewNkInfo,
                             state.ImagePresence);
  }
  std::uint8_t Check(const fwtool::BlockFields* sboot, const fwtool::BlockFields* eboot,
                     const fwtool::BlockFields* nk) {
    return Check(Package(sboot, eboot, nk));
  }
};

TEST_F(CheckPFUImageFileTest, FullPackageLoadsAllThreeBlocks) {
  const auto sb = Version("10", "01", "A1"), eb = Version("11", "02", "B2"), nk = Version("11", "05", "C2");
  EXPECT_EQ(Check(&sb, &eb, &nk), CHK_OK);
  EXPECT_EQ(state.ImagePresence, 15u);
  EXPECT_EQ(state.PackageInfoLoaded, 1u);
  EXPECT_EQ(state.NewSbootInfo.bytes, fwtool::BuildBlock(sb).bytes);
  EXPECT_EQ(state.NewEbootInfo.bytes, fwtool::BuildBlock(eb).bytes);
  EXPECT_EQ(state.NewNkInfo.bytes, fwtool::BuildBlock(nk).bytes);
  EXPECT_TRUE(Lines().empty());
  // The header buffer holds what was read.
  EXPECT_EQ(state.PackageHeader[16], 48);
}

TEST_F(CheckPFUImageFileTest, AbsentParts) {
  const fwtool::BlockFields good;
  struct Case {
    const char* name;
    bool sboot, eboot, nk;
    std::uint32_t presence;
    std::vector<std::string> lines;
  };
  // clang-format off
  const Case cases[] = {
      {"no part at all", false, false, false, 4,
       {"[FirmLoader] |#| SBOOT Is Not Exist!\r\n", "[FirmLoader] |#| EBOOT Is Not Exist!\r\n",
        "[FirmLoader] |#| OS Is Not Exist!\r\n"}},
      {"no SBOOT", false, true, true, 14, {"[FirmLoader] |#| SBOOT Is Not Exist!\r\n"}},
      {"no EBOOT", true, false, true, 13, {"[FirmLoader] |#| EBOOT Is Not Exist!\r\n"}},
      {"no NK", true, true, false, 7, {"[FirmLoader] |#| OS Is Not Exist!\r\n"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLines();
    EXPECT_EQ(Check(c.sboot ? &good : nullptr, c.eboot ? &good : nullptr, c.nk ? &good : nullptr), CHK_OK);
    EXPECT_EQ(state.ImagePresence, c.presence);
    EXPECT_EQ(Lines(), c.lines);
  }
}

TEST_F(CheckPFUImageFileTest, WrongMagicStopsAtThatPart) {
  const fwtool::BlockFields good;
  fwtool::BlockFields bad;
  bad.magic = "TZ_0000000000";
  state.NewNkInfo = fwtool::BuildBlock(Version("10", "99", "X"));  // left from before
  EXPECT_EQ(Check(&good, &bad, &good), CHK_FOREIGN);
  EXPECT_THAT(Lines(), ElementsAre("[FirmLoader] |#| MaginNumber of '\\Storage Card\\TZ1.PFU' Is Mismatched!\r\n"));
  EXPECT_EQ(state.PackageInfoLoaded, 1u);                              // the SBOOT block was good
  EXPECT_EQ(state.NewEbootInfo.bytes, fwtool::BuildBlock(bad).bytes);  // read all the same
  EXPECT_EQ(state.NewNkInfo.hwRevision(), "10");                       // the NK part was not read

  // A first part with the wrong magic leaves PackageInfoLoaded as it was.
  FirmLoaderState fresh;
  FirmLoaderContext freshCtx{fresh, files, debug, sharedArgs};
  WriteCard("TZ1.PFU", Package(&bad, &good, &good));
  EXPECT_EQ(CheckPFUImageFile(freshCtx, u"\\Storage Card\\TZ1.PFU", fresh.NewSbootInfo, fresh.NewEbootInfo,
                              fresh.NewNkInfo, fresh.ImagePresence),
            CHK_FOREIGN);
  EXPECT_EQ(fresh.PackageInfoLoaded, 0u);
}

TEST_F(CheckPFUImageFileTest, PanelRuleOnTheNewPanel) {
  struct Case {
    const char* name;
    std::optional<fwtool::BlockFields> sboot, eboot, nk;
    std::uint8_t result;
    std::string errorText;
  };
  const auto v10_06 = Version("10", "06", "");
  const auto v10_07 = Version("10", "07", "");
  const auto v11_c1 = Version("11", "05", "C1");
  const auto v11_c2 = Version("11", "05", "C2");
  const Case cases[] = {
      {"all compatible", v11_c2, v11_c2, v11_c2, CHK_OK, ""},
      {"revision 10 everywhere", v10_06, v10_06, v10_06, CHK_NEWLCD, "Device with new LCD, requires 10.07 or later"},
      {"one block of revision 11 chooses its text", v10_06, v10_06, v11_c2, CHK_NEWLCD,
       "Device with new LCD, requires 11.05 C2 or later"},
      {"revision 11 in the SBOOT block", v11_c1, v10_07, v10_07, CHK_NEWLCD,
       "Device with new LCD, requires 11.05 C2 or later"},
      {"only the EBOOT block fails", v10_07, v10_06, v10_07, CHK_NEWLCD,
       "Device with new LCD, requires 10.07 or later"},
      {"no NK part: no panel test", v10_06, v10_06, std::nullopt, CHK_OK, ""},
      {"NK alone", std::nullopt, std::nullopt, v11_c1, CHK_NEWLCD, "Device with new LCD, requires 11.05 C2 or later"},
  };
  sharedArgs.newLcdPanel = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.ErrorText.fill(0);
    EXPECT_EQ(Check(c.sboot ? &*c.sboot : nullptr, c.eboot ? &*c.eboot : nullptr, c.nk ? &*c.nk : nullptr), c.result);
    EXPECT_EQ(ErrorText(), c.errorText);
  }
}

// A block of an earlier candidate, or zeros, in the slot of a part this package does not hold
// plays no part in the panel test.
TEST_F(CheckPFUImageFileTest, PanelRuleLooksOnlyAtThisPackagesParts) {
  sharedArgs.newLcdPanel = 1;
  const auto compatible = Version("11", "06", "");
  // Zeros in the SBOOT and EBOOT slots.
  EXPECT_EQ(Check(nullptr, nullptr, &compatible), CHK_OK);
  // An incompatible SBOOT block left by an earlier package.
  const auto old = Version("10", "01", "");
  EXPECT_EQ(Check(&old, &old, &compatible), CHK_NEWLCD);
  EXPECT_EQ(ErrorText(), "Device with new LCD, requires 11.05 C2 or later");
  state.ErrorText.fill(0);
  EXPECT_EQ(Check(nullptr, &compatible, &compatible), CHK_OK);
  EXPECT_EQ(state.NewSbootInfo.hwRevision(), "10");  // still there, untouched
  EXPECT_EQ(ErrorText(), "");
  // The text choice looks only at this package's blocks too: a stale revision-11 block does not choose it.
  const auto v10_06 = Version("10", "06", "");
  state.NewSbootInfo = fwtool::BuildBlock(Version("11", "05", "C1"));
  EXPECT_EQ(Check(nullptr, &v10_06, &v10_06), CHK_NEWLCD);
  EXPECT_EQ(ErrorText(), "Device with new LCD, requires 10.07 or later");
}

TEST_F(CheckPFUImageFileTest, ShortHeaderCountsMissingPartsAsAbsent) {
  const fwtool::BlockFields good;
  fwtool::PackageRecipe recipe;
  recipe.sboot = Image(ImageType::sboot, good);
  recipe.nkOffset = 0x12345678;
  recipe.length = 30;  // the header ends inside the EBOOT offset; no NK offset read
  WriteCard("TZ1.PFU", fwtool::BuildPackage(recipe));
  EXPECT_EQ(CheckPFUImageFile(ctx, u"\\Storage Card\\TZ1.PFU", state.NewSbootInfo, state.NewEbootInfo, state.NewNkInfo,
                              state.ImagePresence),
            CHK_FOREIGN);  // SBOOT offset 48 lies beyond the end: the block read delivers nothing, zeros stay
  ClearLines();
  state.NewSbootInfo = fwtool::BuildBlock(good);  // as if an earlier package had left it
  EXPECT_EQ(CheckPFUImageFile(ctx, u"\\Storage Card\\TZ1.PFU", state.NewSbootInfo, state.NewEbootInfo, state.NewNkInfo,
                              state.ImagePresence),
            CHK_OK);
  EXPECT_EQ(state.ImagePresence, 5u);
  EXPECT_THAT(Lines(),
              ElementsAre("[FirmLoader] |#| EBOOT Is Not Exist!\r\n", "[FirmLoader] |#| OS Is Not Exist!\r\n"));
}

TEST_F(CheckPFUImageFileTest, PartOffsetsAreSummedIn32Bits) {
  const fwtool::BlockFields good;
  fwtool::PackageRecipe recipe;
  recipe.nk = Image(ImageType::nk, good);
  // 0xFFFFFF00 + 256 wraps to 0: the block is read from the header and fails the magic test.
  recipe.sbootOffset = 0xFFFFFF00;
  WriteCard("TZ1.PFU", fwtool::BuildPackage(recipe));
  EXPECT_EQ(CheckPFUImageFile(ctx, u"\\Storage Card\\TZ1.PFU", state.NewSbootInfo, state.NewEbootInfo, state.NewNkInfo,
                              state.ImagePresence),
            CHK_FOREIGN);
  EXPECT_EQ(state.NewSbootInfo.bytes[16], 0x00);  // header byte 16 (the low byte of 0xFFFFFF00)
  EXPECT_EQ(state.NewSbootInfo.bytes[17], 0xFF);
  // A position the device cannot reach (a negative 32-bit distance) fails the positioning.
  ClearLines();
  recipe.sbootOffset = 0x7FFFFF00;
  WriteCard("TZ1.PFU", fwtool::BuildPackage(recipe));
  EXPECT_EQ(CheckPFUImageFile(ctx, u"\\Storage Card\\TZ1.PFU", state.NewSbootInfo, state.NewEbootInfo, state.NewNkInfo,
                              state.ImagePresence),
            CHK_ACCESS);
  EXPECT_THAT(Lines(), ElementsAre("[FirmLoader] |#| SetFilePointer() Failed!(errno=22)\r\n"));
}

TEST_F(CheckPFUImageFileTest, AccessFailures) {
  // A missing package: the errno form of the CreateFile line; presence untouched.
  state.ImagePresence = 0x55;
  state.OptionFlags = OPTION_QUIET;
  EXPECT_EQ(CheckPFUImageFile(ctx, u"\\Storage Card\\TZ9.PFU", state.NewSbootInfo, state.NewEbootInfo, state.NewNkInfo,
                              state.ImagePresence),
            CHK_ACCESS);
  EXPECT_THAT(Lines(), ElementsAre("[FirmLoader] |#| CreateFile('\\Storage Card\\TZ9.PFU') Failed!(errno=2)\r\n"));
  EXPECT_EQ(state.ImagePresence, 0x55u);

  const fwtool::BlockFields good;
  WriteCard("TZ1.PFU", Package(&good, &good, &good));
  testing::FaultyFileSystem faulty(files);
  faulty.injectedError = 31;
  FirmLoaderContext faultyCtx{state, faulty, debug, sharedArgs};
  struct Case {
    const char* name;
    std::uint32_t optionFlags;
    std::optional<std::uint32_t> failSeekAt;
    int failReadNumber;
    const char* line;
    std::uint32_t presence;
  };
  // clang-format off
  const Case cases[] = {
      {"header read, interactive", 0, {}, 1, "[FirmLoader] |#| ReadFile() Failed!(errno=31)\r\n", 0x55},
      {"header read, quiet sets presence first", OPTION_QUIET, {}, 1,
       "[FirmLoader] |#| ReadFile() Failed!(errno=31)\r\n", 15},
      {"block read", 0, {}, 3, "[FirmLoader] |#| ReadFile() Failed!(errno=31)\r\n", 15},
      {"positioning", 0, 48 + 256, 0, "[FirmLoader] |#| SetFilePointer() Failed!(errno=31)\r\n", 15},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLines();
    state.ImagePresence = 0x55;
    state.OptionFlags = c.optionFlags;
    faulty.failSeekAt = c.failSeekAt;
    faulty.failReadNumber = c.failReadNumber;
    EXPECT_EQ(CheckPFUImageFile(faultyCtx, u"\\Storage Card\\TZ1.PFU", state.NewSbootInfo, state.NewEbootInfo,
                                state.NewNkInfo, state.ImagePresence),
              CHK_ACCESS);
    EXPECT_THAT(Lines(), ElementsAre(c.line));
    EXPECT_EQ(state.ImagePresence, c.presence);
  }
}

}  // namespace
}  // namespace firmloader
