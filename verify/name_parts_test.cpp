#include "verify/name_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace auditor {

namespace {

TEST(NameParts, BeginningsAndEndingsExactlyOrInAnyCase) {
  struct Case {
    std::string_view name;
    std::string_view part;
    bool foldCase;
    bool begins;
    bool ends;
  };
  const Case cases[] = {
      {"NK.out", "NK", false, true, false},
      {"Nk.out", "nk", false, false, false},
      {"Nk.out", "nk", true, true, false},
      {"NK.OUT", "out", false, false, false},
      {"NK.OUT", "out", true, false, true},
      {"NK.oUt", "out", true, false, true},
      {"out", "out", false, true, true},  // the whole name
      {"ut", "out", true, false, false},  // shorter than the part
      {"", "", false, true, true},
      {"x", "", true, true, true},
      {"@[`{", "@[`{", true, true, true},                              // the bytes beside the letters are no letters
      {"\xC3\x89.TXT", "\xC3\xA9", true, false, false},                // only ASCII letters fold
      {std::string_view("md5cs\0txt", 9), "txt", false, false, true},  // a NUL is a byte like any other
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + std::string(c.part));
    EXPECT_EQ(NameBegins(c.name, c.part, c.foldCase), c.begins);
    EXPECT_EQ(NameEnds(c.name, c.part, c.foldCase), c.ends);
  }
}

TEST(NameParts, LowerAsciiChangesOnlyUpperCaseAsciiLetters) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const char expected = b >= 'A' && b <= 'Z' ? static_cast<char>(b + ('a' - 'A')) : c;
    EXPECT_EQ(LowerAscii(c), expected) << b;
  }
}

}  // namespace

}  // namespace auditor
