/*
 * Checks JsonString against a table of inputs and their exact expected literals.
 */
#include "auditor_cli/json_text.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonString, EscapesWhatJsonRequiresAndKeepsItAscii) {
  struct Case {
    std::string text;
    std::string json;
  };
  // The NUL case passes its length, 4, since the literal embeds a zero byte; 0x7F is expected to
  // pass through unescaped.
  const Case cases[] = {
      {"", "\"\""},
      {"d41d8cd98f00b204e9800998ecf8427e", "\"d41d8cd98f00b204e9800998ecf8427e\""},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {"Kernel : 12\r\nEBOOT\t", "\"Kernel : 12\\r\\nEBOOT\\t\""},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"\b\f", "\"\\b\\f\""},
      {"caf\xe9 \xff\x80", "\"caf\\u00e9 \\u00ff\\u0080\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json);
}

}  // namespace
