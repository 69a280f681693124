// The command-line reader: options, the package name in pfuFileName, the
// separators and the refusal of over-long tokens.
#include "updater/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <regex>
#include <string>

#include "fwimage/firmloader_state.h"
#include "platform/device/memory_region.h"

namespace firmloader {
namespace {

using Field = std::array<std::uint8_t, kCommandTokenSize>;

// Reads the command line into a region whose pfuFileName starts as field, and gives the field back.
std::uint32_t ReadInto(std::u16string_view commandLine, Field& field, platform::DebugOutput& debug) {
  // Every byte starts as 0x77, so any write outside pfuFileName shows up in the checks below.
  std::vector<std::uint8_t> bytes(kPlatformSharedArgsSize, 0x77);
  // The caller's field is placed at kPfuFileName, so a test can choose what the field held before
  // the reading.
  std::copy(field.begin(), field.end(), bytes.begin() + shared_args_layout::kPfuFileName);
  platform::MemoryRegion region(bytes);
  const std::uint32_t options = ReadCommandLine(commandLine, PlatformSharedArgs(region), debug);
  // Copies all kCommandTokenSize (260) bytes back, including any that lie behind the name's NUL.
  std::copy_n(bytes.begin() + shared_args_layout::kPfuFileName, field.size(), field.begin());
  // Nothing outside the field was written.
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + shared_args_layout::kPfuFileName,
                          [](std::uint8_t b) { return b == 0x77; }));
  // The bytes from kUpdateFlags to the region's end must stay 0x77 as well.
  EXPECT_TRUE(std::all_of(bytes.begin() + shared_args_layout::kUpdateFlags, bytes.end(),
                          [](std::uint8_t b) { return b == 0x77; }));
  return options;
}

// Reads the field as an 8-bit text up to its first 0; a field with no 0 yields all 260 bytes.
std::string NameIn(const Field& field) {
  std::string name;
  for (std::uint8_t b : field) {
    if (b == 0) break;
    name.push_back(static_cast<char>(b));
  }
  return name;
}

struct Case {
  const char* what;
  std::u16string commandLine;
  bool quiet;
  std::string name;
};

TEST(ReadCommandLine, TokensOptionsAndTheLastName) {
  const Case cases[] = {
      {"quiet option then name", u"-q TZ480.PFU", true, "TZ480.PFU"},
      {"name then quiet option", u"TZ480.PFU -q", true, "TZ480.PFU"},
      {"quiet option alone", u"-q", true, ""},
      {"upper-case Q", u"-Q TZ480.PFU", true, "TZ480.PFU"},
      {"-quiet", u"-quiet TZ480.PFU", true, "TZ480.PFU"},
      {"-Quick also selects quiet mode", u"-Quick", true, ""},
      {"other option ignored, name kept", u"-x TZ480.PFU", false, "TZ480.PFU"},
      {"a lone dash is ignored", u"- TZ480.PFU", false, "TZ480.PFU"},
      {"-q needs q as second character", u"-aq TZ480.PFU", false, "TZ480.PFU"},
      {"second name replaces the first", u"FIRST.PFU SECOND.PFU", false, "SECOND.PFU"},
      {"two blanks end the reading", u"-q  TZ480.PFU", true, ""},
      {"leading blank: nothing is read", u" -q TZ480.PFU", false, ""},
      {"empty command line", u"", false, ""},
      {"trailing blank", u"-q TZ480.PFU ", true, "TZ480.PFU"},
      {"tab is no separator", u"-q\tTZ480.PFU", true, ""},
      {"reading stops at the text's NUL", std::u16string(u"-q\0 TZ480.PFU", 13), true, ""},
      {"low 8 bits of each unit", u"\u4154\u015A.PFU", false, "TZ.PFU"},
      {"unit with low byte 0 ends the token's text", u"AB\u0100CD.PFU", false, "AB"},
      {"token whose text is empty ends the reading", u"\u0100X -q", false, ""},
      {"dash through its low 8 bits", u"\u012Dq TZ.PFU", true, "TZ.PFU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh zeroed field for each case, so NameIn sees only what this case wrote.
    Field field{};
    platform::RecordingDebugOutput debug;
    const std::uint32_t options = ReadInto(c.commandLine, field, debug);
    EXPECT_EQ(options, c.quiet ? OPTION_QUIET : 0u);
    EXPECT_EQ(NameIn(field), c.name);
    // No token here exceeds 259 characters, so no case may log.
    EXPECT_TRUE(debug.lines.empty());
  }
}

TEST(ReadCommandLine, ANameIsCopiedWithItsNulOverTheFieldsStart) {
  // Start-up clears the field; the reader itself writes only each name and its NUL.
  Field field;
  // Filled with 0xEE so that only the bytes the reader writes change.
  field.fill(0xEE);
  platform::RecordingDebugOutput debug;
  ReadInto(u"LONGER_NAME.PFU TZ.PFU", field, debug);
  Field expected;
  expected.fill(0xEE);
  // "LONGER_NAME.PFU" writes 16 bytes with its NUL at index 15. "TZ.PFU" then writes 7 bytes at
  // indices 0 to 6, leaving "NAME.PFU" at indices 7 to 14 and the first NUL at index 15.
  const std::string kept("TZ.PFU\0NAME.PFU", 15);  // the earlier name shows behind the NUL
  std::copy(kept.begin(), kept.end(), expected.begin());
  expected[kept.size()] = 0;
  EXPECT_EQ(field, expected);
}

TEST(ReadCommandLine, TokenOf259CharactersFitsAndALongerOneIsRefusedWithALogLine) {
  // 259 is kCommandTokenSize - 1, the longest token that fits; 260 is one too many.
  const std::u16string fits(259, u'A');
  const std::u16string tooLong(260, u'B');

  Field field{};
  platform::RecordingDebugOutput debug;
  EXPECT_EQ(ReadInto(fits, field, debug), 0u);
  EXPECT_EQ(NameIn(field), std::string(259, 'A'));
  // The NUL of a 259-character name lands in the field's last byte.
  EXPECT_EQ(field[259], 0);
  EXPECT_TRUE(debug.lines.empty());

  // The long token is skipped, the tokens around it still count.
  field.fill(0);
  // debug still holds nothing from the first call, so the single line counted below comes from the
  // 260-character token.
  EXPECT_EQ(ReadInto(u"GOOD.PFU " + tooLong + u" -q", field, debug), OPTION_QUIET);
  EXPECT_EQ(NameIn(field), "GOOD.PFU");
  ASSERT_EQ(debug.lines.size(), 1u);
  // The number between the bars comes from __LINE__, so the pattern accepts any digits there.
  EXPECT_TRUE(std::regex_match(
      platform::ToUtf8(debug.lines[0]),
      std::regex(R"(\[FirmLoader\] \|\d+\| Command-line token of 260 characters is too long, ignored\r\n)")))
      << platform::ToUtf8(debug.lines[0]);

  // An over-long option is refused as a whole too.
  field.fill(0);
  debug.lines.clear();
  // "-q" plus 300 characters makes a 302-character token, which is skipped whole, so quiet mode is
  // not set either.
  EXPECT_EQ(ReadInto(u"-q" + std::u16string(300, u'x'), field, debug), 0u);
  EXPECT_EQ(field, Field{});
  EXPECT_EQ(debug.lines.size(), 1u);
}

}  // namespace
}  // namespace firmloader
