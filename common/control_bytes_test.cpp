/*
 * Checks every case of EscapeControlBytes under all three settings: line ends kept, line ends
 * escaped, and line ends escaped with backslashes doubled.
 */
#include "common/control_bytes.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(EscapeControlBytes, NoControlByteReachesTheTerminal) {
  struct Case {
    std::string text;
    std::string lines;    // LineEnds::kKept
    std::string oneLine;  // LineEnds::kEscaped
    std::string bytes;    // LineEnds::kEscaped, backslashes doubled
  };
  // The fourth text is built with an explicit length of 6 so that its NUL byte stays in. The path
  // case shows that backslashes change only when doubling is asked for.
  const Case cases[] = {
      {"NK.out", "NK.out", "NK.out", "NK.out"},
      {"TZ\x1b[2J.PFU\r\n", "TZ\\x1b[2J.PFU\r\n", "TZ\\x1b[2J.PFU\\r\\n", "TZ\\x1b[2J.PFU\\r\\n"},
      {"C:\\rel\\NK.out", "C:\\rel\\NK.out", "C:\\rel\\NK.out", "C:\\\\rel\\\\NK.out"},
      {std::string("a\0b\x7f\t\x01", 6), "a\\x00b\\x7f\\x09\\x01", "a\\x00b\\x7f\\x09\\x01", "a\\x00b\\x7f\\x09\\x01"},
      {"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"},  // bytes from 0x80 up stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oneLine);
    EXPECT_EQ(EscapeControlBytes(c.text, LineEnds::kKept), c.lines);
    EXPECT_EQ(EscapeControlBytes(c.text, LineEnds::kEscaped), c.oneLine);
    // Only this third setting doubles backslashes, which is why the Windows path case differs in
    // the last column alone.
    EXPECT_EQ(EscapeControlBytes(c.text, LineEnds::kEscaped, /*doubleBackslashes=*/true), c.bytes);
  }
}

}  // namespace
}  // namespace common
