#include "fwimage/wide_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "platform/device/debug_output.h"

namespace firmloader {
namespace {

TEST(WideFormatTest, ConversionsAsFirmLoaderUsesThem) {
  struct Case {
    std::u16string_view format;
    std::initializer_list<FormatArg> args;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"[%s]", {u"\\Storage Card\\NK.OUT"}, u"[\\Storage Card\\NK.OUT]"},
      {u"\\Storage Card\\%S", {"TZ1.PFU"}, u"\\Storage Card\\TZ1.PFU"},
      {u"%S", {"\xE9"}, u"\u00E9"},  // an 8-bit byte keeps its value
      {u"|%d|", {-42}, u"|-42|"},
      {u"%d", {std::numeric_limits<std::int32_t>::min()}, u"-2147483648"},
      {u"size=%d", {std::uint32_t{0x80000000}}, u"size=-2147483648"},  // %d reads 32 bits signed
      {u"0x%x", {std::uint32_t{0x43454345}}, u"0x43454345"},
      {u"0x%x", {-1}, u"0xffffffff"},
      {u"%02d %04d", {5, 14}, u"05 0014"},
      {u"%02d %04d", {123, 12345}, u"123 12345"},
      {u"%04d", {-5}, u"-005"},
      {u"100%%", {}, u"100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.format));
    EXPECT_EQ(WideFormat(c.format, c.args), c.expected);
  }
}

TEST(WideFormatTest, MismatchedArgumentsAreRefused) {
  EXPECT_THROW(WideFormat(u"%s", {"narrow"}), std::invalid_argument);
  EXPECT_THROW(WideFormat(u"%d", {u"wide"}), std::invalid_argument);
  EXPECT_THROW(WideFormat(u"%d %d", {1}), std::invalid_argument);
  EXPECT_THROW(WideFormat(u"%d", {1, 2}), std::invalid_argument);
  EXPECT_THROW(WideFormat(u"%q", {1}), std::invalid_argument);
  EXPECT_THROW(WideFormat(u"50%", {}), std::invalid_argument);
}

TEST(WideTextTest, FixedBuffersHoldTextUpToTheirFirstZero) {
  WideText260 buffer{};
  EXPECT_TRUE(WideView(buffer).empty());
  EXPECT_TRUE(SetWideText(buffer, u"TZ1.PFU"));
  EXPECT_EQ(WideView(buffer), u"TZ1.PFU");
  EXPECT_TRUE(SetWideText(buffer, std::u16string(259, u'x')));
  EXPECT_EQ(WideView(buffer).size(), 259u);
  // A text that does not fit with its terminator is refused, never cut short.
  EXPECT_FALSE(SetWideText(buffer, std::u16string(260, u'y')));
  EXPECT_TRUE(WideView(buffer).empty());
}

}  // namespace
}  // namespace firmloader
