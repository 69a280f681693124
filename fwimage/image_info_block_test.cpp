/*
 * Tests ImageInfoBlock's field accessors, its text and number helpers, IsValidMonth,
 * IsAcceptedRevision and AsciiToWide. Each block is either built from named fields by
 * fwtool::BuildBlock or default-constructed and then patched byte by byte through Put, so each
 * test fixes exactly which bytes a field holds. The accessors are checked against raw bytes and
 * against the values the block was built from.
 */
#include "fwimage/image_info_block.h"

#include <gtest/gtest.h>

#include <array>

#include "fwimage/builder.h"

namespace firmloader {
namespace {

// Copies the bytes unchanged to the field's offset and adds no NUL, so the test decides whether a
// terminator follows the text.
void Put(ImageInfoBlock& block, BlockTextField field, std::string_view bytes) {
  std::copy(bytes.begin(), bytes.end(), block.bytes.begin() + static_cast<std::ptrdiff_t>(field.offset));
}

// Every kind gets its own date, minor and suffix, so an accessor that read a neighbouring kind's
// offset would fail one of the checks below.
TEST(ImageInfoBlockTest, EveryFieldIsReadAtItsOffset) {
  fwtool::BlockFields f;
  // clang-format off
  f.osYear = 2014; f.osMonth = 5; f.osDay = 14;
  f.ebootYear = 2013; f.ebootMonth = 3; f.ebootDay = 7;
  // -1 and 0xFFFFFFFF set every byte of those fields, which checks that years read back signed and
  // months read back unsigned.
  f.sbootYear = -1; f.sbootMonth = 0xFFFFFFFF; f.sbootDay = 31;
  f.hwRevision = "11"; f.osMinor = "05"; f.ebootMinor = "04"; f.sbootMinor = "03";
  f.osSuffix = "C2"; f.sbootSuffix = "B1"; f.ebootSuffix = "A0";
  const ImageInfoBlock b = fwtool::BuildBlock(f);

  // Spot checks of the raw layout, independent of the accessors.
  EXPECT_EQ(b.bytes[0], 0xDE); EXPECT_EQ(b.bytes[1], 0x07);  // 2014 little-endian
  EXPECT_EQ(b.bytes[51], '1'); EXPECT_EQ(b.bytes[131], 'C'); EXPECT_EQ(b.bytes[171], 'T');
  EXPECT_EQ(b.bytes[856], 0xFF);

  EXPECT_EQ(b.osYear(), 2014); EXPECT_EQ(b.osMonth(), 5u); EXPECT_EQ(b.osDay(), 14);
  EXPECT_EQ(b.ebootYear(), 2013); EXPECT_EQ(b.ebootMonth(), 3u); EXPECT_EQ(b.ebootDay(), 7);
  EXPECT_EQ(b.sbootYear(), -1); EXPECT_EQ(b.sbootMonth(), 0xFFFFFFFFu); EXPECT_EQ(b.sbootDay(), 31);
  EXPECT_EQ(b.hwRevision(), "11"); EXPECT_EQ(b.osMinor(), "05"); EXPECT_EQ(b.ebootMinor(), "04");
  EXPECT_EQ(b.sbootMinor(), "03"); EXPECT_EQ(b.osSuffix(), "C2"); EXPECT_EQ(b.sbootSuffix(), "B1");
  EXPECT_EQ(b.ebootSuffix(), "A0"); EXPECT_EQ(b.magic(), "TZ_1277560600");
  // clang-format on
}

TEST(ImageInfoBlockTest, AllZeroBlockReadsEmptyWithoutDate) {
  const ImageInfoBlock b;
  EXPECT_TRUE(b.hwRevision().empty());
  // An empty text converts to 0, and a zero month falls outside 1 to 12, so a fresh block carries
  // neither a date nor a revision.
  EXPECT_EQ(b.Number(block_layout::kOsMinor), 0);
  EXPECT_FALSE(IsValidMonth(b.osMonth()));
  EXPECT_FALSE(b.TextEquals(block_layout::kMagic, kImageMagic));
  EXPECT_FALSE(IsAcceptedRevision(b));
}

TEST(ImageInfoBlockTest, TextsStopAtTheEndOfTheirField) {
  ImageInfoBlock b;
  // Twenty characters fill the revision field with no terminator, and the minor text written next
  // must not be read as part of it.
  Put(b, block_layout::kHwRevision, std::string(20, '1'));
  Put(b, block_layout::kOsMinor, "99");  // follows directly, no NUL between
  EXPECT_EQ(b.hwRevision(), std::string(20, '1'));
  Put(b, block_layout::kOsSuffix, "ABCDE");
  Put(b, block_layout::kSbootSuffix, "FG");
  // The OS suffix keeps its five characters even though the SBOOT suffix is written right after
  // it.
  EXPECT_EQ(b.osSuffix(), "ABCDE");
  EXPECT_EQ(b.sbootSuffix(), "FG");
}

TEST(ImageInfoBlockTest, TextEqualityIncludesTheTerminator) {
  struct Case {
    std::string_view bytes;
    bool equal;
  };
  const Case cases[] = {
      {std::string_view("TZ_1277560600\0", 14), true},
      {"TZ_12775606001", false},  // one more character, no NUL in the field
      {std::string_view("TZ_127756060\0\0", 14), false},
      {std::string_view("tz_1277560600\0", 14), false},
  };
  // Only the first case matches, because the field must hold the magic followed by a NUL; a longer
  // text without the NUL, a shorter text and a change of case all fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bytes));
    ImageInfoBlock b;
    Put(b, block_layout::kMagic, c.bytes);
    EXPECT_EQ(b.TextEquals(block_layout::kMagic, kImageMagic), c.equal);
  }
  ImageInfoBlock b;
  Put(b, block_layout::kHwRevision, "110");
  EXPECT_FALSE(IsAcceptedRevision(b));
  // This overwrites the first three bytes, so the field now holds "10" and a NUL in place of
  // "110".
  Put(b, block_layout::kHwRevision, std::string_view("10\0", 3));
  EXPECT_TRUE(IsAcceptedRevision(b));
}

TEST(ImageInfoBlockTest, TextToNumber) {
  struct Case {
    std::string_view text;
    std::int32_t value;
  };
  const Case cases[] = {{"05", 5}, {"5", 5},      {"", 0},    {"  11", 11}, {"-7", -7},
                        {"+8", 8}, {"12abc", 12}, {"abc", 0}, {"- 1", 0},   {"4294967297", 1}};
  // The cases trace the conversion: leading blanks and one sign are taken, and reading stops at
  // the first non-digit. A blank after the sign gives 0, and 4294967297 (2^32 + 1) wraps to 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(ImageInfoBlock::TextToNumber(c.text), c.value);
  }
}

TEST(ImageInfoBlockTest, MonthValidity) {
  // Only 1 to 12 count as months; 0 and every value above 12, up to the largest unsigned one, do
  // not.
  for (std::uint32_t month : {0u, 13u, 0xFFFFFFFFu}) EXPECT_FALSE(IsValidMonth(month)) << month;
  for (std::uint32_t month : {1u, 6u, 12u}) EXPECT_TRUE(IsValidMonth(month)) << month;
}

TEST(AsciiToWideTest, SignExtendsEachByteAndCountsCharacters) {
  std::array<char16_t, 20> out{};
  EXPECT_EQ(AsciiToWide("11", out), 2u);
  EXPECT_EQ(std::u16string_view(out.data()), u"11");
  // Bytes from 0x80 up are sign-extended, so 0x80 becomes 0xFF80 and 0xFF becomes 0xFFFF, and a
  // NUL follows the last character.
  EXPECT_EQ(AsciiToWide("A\x80\xFF", out), 3u);
  EXPECT_EQ(out[0], u'A');
  EXPECT_EQ(out[1], 0xFF80);
  EXPECT_EQ(out[2], 0xFFFF);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(AsciiToWide(std::string_view("ab\0cd", 5), out), 2u);  // stops at the NUL
  // An empty text still writes the terminator into out[0].
  EXPECT_EQ(AsciiToWide("", out), 0u);
  EXPECT_EQ(out[0], 0);
}

TEST(AsciiToWideTest, CutsTextsLongerThanTheBuffer) {
  std::array<char16_t, 20> out;
  out.fill(u'#');
  // A 20-element buffer takes at most 19 characters and ends with the NUL in its last element,
  // which overwrites the '#' fill.
  EXPECT_EQ(AsciiToWide(std::string(30, 'x'), out), 19u);
  EXPECT_EQ(out[18], u'x');
  EXPECT_EQ(out[19], 0);
}

}  // namespace
}  // namespace firmloader
