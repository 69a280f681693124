#include "auditor_cli/printable.h"

#include <gtest/gtest.h>

namespace auditor {
namespace {

TEST(Printable, EscapesControlBytesAndBackslashesOnly) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"NK.out", "NK.out"},
      {"NK\x1b[2J.out", "NK\\x1b[2J.out"},
      {"a\\b\r\n\x01\x7f", "a\\\\b\\r\\n\\x01\\x7f"},
      {std::string("x\0y", 3), "x\\x00y"},
      {"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(Printable(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace auditor
