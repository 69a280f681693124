/*
 * Tests JsonString in its three high-byte modes. Text below 0x80 must come out the same in every
 * mode. Bytes from 0x80 up are escaped, copied, or copied only when they form valid UTF-8.
 */
#include "common/json_writer.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(JsonString, EscapesWhatJsonRequires) {
  struct Case {
    std::string text;
    std::string json;
  };
  // JSON requires escapes only below 0x20, so DEL (0x7F) and '/' stay raw, while the quote, the
  // backslash and control bytes are escaped.
  const Case cases[] = {
      {"", "\"\""},
      {"d41d8cd98f00b204e9800998ecf8427e", "\"d41d8cd98f00b204e9800998ecf8427e\""},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {"Kernel : 12\r\nEBOOT\t", "\"Kernel : 12\\r\\nEBOOT\\t\""},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"\b\f", "\"\\b\\f\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsonString(c.text, JsonHighBytes::kLatin1), c.json);
    EXPECT_EQ(JsonString(c.text, JsonHighBytes::kUtf8), c.json);
    EXPECT_EQ(JsonString(c.text, JsonHighBytes::kUtf8OrEscaped), c.json);
  }
}

TEST(JsonString, WritesHighBytesAsLatin1EscapesOrUnchanged) {
  EXPECT_EQ(JsonString("caf\xe9 \xff\x80", JsonHighBytes::kLatin1), "\"caf\\u00e9 \\u00ff\\u0080\"");
  EXPECT_EQ(JsonString("caf\xc3\xa9", JsonHighBytes::kUtf8), "\"caf\xc3\xa9\"");
}

TEST(JsonString, CopiesValidUtf8AndEscapesEveryOtherHighByte) {
  struct Case {
    const char* what;
    std::string text;
    std::string json;
  };
  // After a lead byte that starts no valid sequence, only that byte is escaped and the scan goes
  // on at the next byte. So in "\xc3(" the '(' is still copied, and in "a\xe2\x82" the cut-off
  // continuation byte is escaped on its own.
  const Case cases[] = {
      {"two, three and four bytes", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"Latin-1 byte", "caf\xe9", "\"caf\\u00e9\""},
      {"lone continuation byte", "\x80x", "\"\\u0080x\""},
      {"sequence cut by the end", "a\xe2\x82", "\"a\\u00e2\\u0082\""},
      {"sequence cut by an ASCII byte", "\xc3(", "\"\\u00c3(\""},
      {"overlong forms", "\xc0\xaf\xe0\x80\xaf", "\"\\u00c0\\u00af\\u00e0\\u0080\\u00af\""},
      {"surrogate", "\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},
      {"highest code point", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
      {"bytes that never occur", "\xfe\xff", "\"\\u00fe\\u00ff\""},
      {"control byte in a name", "NK\x1b[2J.out", "\"NK\\u001b[2J.out\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JsonString(c.text, JsonHighBytes::kUtf8OrEscaped), c.json);
  }
}

}  // namespace
}  // namespace common
