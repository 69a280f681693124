/*
 * Checks both conversions: a round trip, the byte count of each code-point range, U+FFFD for
 * unpaired surrogates, and refusal of malformed UTF-8.
 */
#include "platform/device/debug_output.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Utf8Test, RoundTripsAndReplacesUnpairedSurrogates) {
  const std::u16string text = u"[FirmLoader] \u00E9\uFF80\U0001F600\r\n";
  std::u16string back;
  ASSERT_TRUE(FromUtf8(ToUtf8(text), back));
  EXPECT_EQ(back, text);
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
}

TEST(Utf8Test, EachRangeTakesItsNumberOfBytes) {
  struct Case {
    std::u16string text;
    std::string utf8;
  };
  // Each pair straddles a length boundary: 0x7F/0x80, 0x7FF/0x800, 0xFFFF/0x10000; the 300-unit
  // case outgrows the initial reservation.
  const Case cases[] = {
      {u"", ""},
      {u"a\u007F", "a\x7F"},
      {u"\u0080\u07FF", "\xC2\x80\xDF\xBF"},
      {u"\u0800\uFFFF", "\xE0\xA0\x80\xEF\xBF\xBF"},
      {u"\U0001F600!", "\xF0\x9F\x98\x80!"},
      {std::u16string{char16_t{0xDC00}, u'a', char16_t{0xD800}},
       "\xEF\xBF\xBD"
       "a"
       "\xEF\xBF\xBD"},
      {std::u16string(300, char16_t{0xFFFF}),
       [] {
         std::string all;
         for (int i = 0; i < 300; ++i) all += "\xEF\xBF\xBF";
         return all;
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(c.text), c.utf8);
}

TEST(Utf8Test, InvalidInputIsRefused) {
  // A cut-off lead, a bad continuation, an overlong form, an encoded surrogate, an invalid lead
  // byte and a truncated tail.
  for (const char* bad : {"\xC3", "\xC3(", "\xC0\xAF", "\xED\xA0\x80", "\xFF", "ok\xE2\x82"}) {
    SCOPED_TRACE(bad);
    std::u16string out = u"kept";
    EXPECT_FALSE(FromUtf8(bad, out));
    EXPECT_EQ(out, u"kept");
  }
}

}  // namespace
}  // namespace platform
