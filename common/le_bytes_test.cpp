/*
 * Tests the little-endian readers and writers: words come back low byte first, and any offset
 * whose word would run past the buffer, up to SIZE_MAX, is refused without writing.
 */
#include "common/le_bytes.h"

#include <gtest/gtest.h>

#include <array>

namespace common {
namespace {

TEST(LeBytes, ReadsWordsLowByteFirst) {
  const std::array<std::uint8_t, 6> bytes{0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB};
  EXPECT_EQ(ReadLe32(bytes, 0), 0x12345678u);
  EXPECT_EQ(ReadLe32(bytes, 2), 0xABCD1234u);
  EXPECT_EQ(ReadLe16(bytes, 4), 0xABCDu);
  EXPECT_EQ(Le32(std::span(bytes).first<4>()), 0x12345678u);
}

TEST(LeBytes, RefusesWordsThatRunPastTheEnd) {
  const std::array<std::uint8_t, 5> bytes{};
  struct Case {
    std::size_t at;
    bool fits32;
    bool fits16;
  };
  // With five bytes a 32-bit word fits only at 0 and 1 and a 16-bit word up to 3. SIZE_MAX shows
  // that at > size is tested before size - at, so that subtraction never wraps.
  for (const Case c :
       {Case{0, true, true}, Case{1, true, true}, Case{2, false, true}, Case{3, false, true}, Case{4, false, false},
        Case{5, false, false}, Case{SIZE_MAX, false, false}, Case{SIZE_MAX - 1, false, false}}) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(ReadLe32(bytes, c.at).has_value(), c.fits32);
    EXPECT_EQ(ReadLe16(bytes, c.at).has_value(), c.fits16);
  }
}

TEST(LeBytes, WritesWhatReadsBackAndNothingWhenItDoesNotFit) {
  std::array<std::uint8_t, 6> bytes{};
  EXPECT_TRUE(WriteLe32(bytes, 1, 0xA1B2C3D4u));
  EXPECT_TRUE(WriteLe16(bytes, 4, 0x0102u));
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{0x00, 0xD4, 0xC3, 0xB2, 0x02, 0x01}));
  // A word at 3 needs bytes 3 to 6 of six, and one at 5 needs bytes 5 and 6, so both fail and the
  // buffer is unchanged.
  EXPECT_FALSE(WriteLe32(bytes, 3, 0xFFFFFFFFu));
  EXPECT_FALSE(WriteLe16(bytes, 5, 0xFFFFu));
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 6>{0x00, 0xD4, 0xC3, 0xB2, 0x02, 0x01}));
}

}  // namespace
}  // namespace common
