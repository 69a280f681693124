#include "common/json_writer.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(JsonString, EscapesWhatJsonRequires) {
  struct Case {
    std::string text;
    std::string json;
  };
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
  }
}

TEST(JsonString, WritesHighBytesAsLatin1EscapesOrUnchanged) {
  EXPECT_EQ(JsonString("caf\xe9 \xff\x80", JsonHighBytes::kLatin1), "\"caf\\u00e9 \\u00ff\\u0080\"");
  EXPECT_EQ(JsonString("caf\xc3\xa9", JsonHighBytes::kUtf8), "\"caf\xc3\xa9\"");
}

}  // namespace
}  // namespace common
