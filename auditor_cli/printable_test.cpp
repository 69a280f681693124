#include "auditor_cli/printable.h"

#include <gtest/gtest.h>

namespace auditor {
namespace {

// Checks both escapers on the same inputs, each case giving the expected Printable text and the
// expected PrintableBytes text.
TEST(Printable, EscapesControlBytesAndInBytesBackslashes) {
  struct Case {
    std::string text;
    std::string name;   // Printable
    std::string bytes;  // PrintableBytes
  };
  // Only control bytes, and in PrintableBytes also backslashes, change. The NUL case passes its
  // length, 3, and bytes from 0x80 up pass through both escapers.
  const Case cases[] = {
      {"NK.out", "NK.out", "NK.out"},
      {"NK\x1b[2J.out", "NK\\x1b[2J.out", "NK\\x1b[2J.out"},
      {"C:\\rel\\NK.out", "C:\\rel\\NK.out", "C:\\\\rel\\\\NK.out"},
      {"a\r\n\x01\x7f", "a\\r\\n\\x01\\x7f", "a\\r\\n\\x01\\x7f"},
      {std::string("x\0y", 3), "x\\x00y", "x\\x00y"},
      {"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"},
  };
  for (const Case& c : cases) {
    // The expected text is streamed after each check, so a failure shows which case it was.
    EXPECT_EQ(Printable(c.text), c.name) << c.name;
    EXPECT_EQ(PrintableBytes(c.text), c.bytes) << c.bytes;
  }
}

}  // namespace
}  // namespace auditor
