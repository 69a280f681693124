// Splitting a desktop command line into the program's name and what FirmLoader reads.
#include "firmloader_win32/program_arguments.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/device/debug_output.h"

namespace firmloader {
namespace {

TEST(ProgramArguments, KeepsEverythingAfterTheOneSeparator) {
  struct Case {
    std::u16string_view commandLine;
    std::u16string_view arguments;
  };
  const Case cases[] = {
      {u"FirmLoader.exe", u""},
      {u"FirmLoader.exe ", u""},
      {u"FirmLoader.exe -q TZ480.PFU", u"-q TZ480.PFU"},
      {u"FirmLoader.exe\t-q", u"-q"},
      // Further blanks are FirmLoader's: a leading blank stops its reading.
      {u"FirmLoader.exe  -q", u" -q"},
      {u"FirmLoader.exe -q  TZ480.PFU ", u"-q  TZ480.PFU "},
      {u"\"C:\\Program Files\\FirmLoader.exe\" -q A.PFU", u"-q A.PFU"},
      {u"\"C:\\Program Files\\FirmLoader.exe\"", u""},
      {u"\"C:\\x\"y.exe -q", u"-q"},
      {u"\"unclosed -q", u""},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.commandLine));
    EXPECT_EQ(ProgramArguments(c.commandLine), c.arguments);
  }
}

}  // namespace
}  // namespace firmloader
