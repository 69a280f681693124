/*
 * Tests the text formatters. Quoted escapes NUL, DEL, high bytes, quotes and backslashes as \xNN.
 * Hex32 keeps eight upper-case digits. HexBytes writes two lower-case digits per byte and nothing
 * for an empty span.
 */
#include "common/text_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace common {
namespace {

TEST(TextFormat, QuotedEscapesEveryByteOutsidePrintableAscii) {
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"", "\"\""},
      {"TZ_1277560600", "\"TZ_1277560600\""},
      {"11.05.C\x80", "\"11.05.C\\x80\""},
      {std::string("a\0b", 3), "\"a\\x00b\""},
      {"say \"hi\"\\", "\"say \\x22hi\\x22\\x5c\""},
      {"\x1b[2J\x7f\xff", "\"\\x1b[2J\\x7f\\xff\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(Quoted(c.text), c.quoted);
  }
}

TEST(TextFormat, Hex32HasEightUpperCaseDigits) {
  EXPECT_EQ(Hex32(0), "0x00000000");
  EXPECT_EQ(Hex32(0x9000), "0x00009000");
  EXPECT_EQ(Hex32(0x43454345), "0x43454345");
  EXPECT_EQ(Hex32(0xFFFFFFFFu), "0xFFFFFFFF");
}

TEST(TextFormat, HexBytesWritesTwoLowerCaseDigitsPerByte) {
  const std::array<std::uint8_t, 4> bytes{0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(HexBytes(bytes), "000fa0ff");
  EXPECT_EQ(HexBytes({}), "");
}

}  // namespace
}  // namespace common
