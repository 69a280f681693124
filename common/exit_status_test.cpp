/*
 * Checks the help text's exit-status section: the widest code, the range 2-7, sets the column, so
 * each meaning starts two spaces after it and a continuation line is indented to that same column.
 */
#include "common/exit_status.h"

#include <gtest/gtest.h>

#include <array>

namespace common {
namespace {

TEST(ExitStatusSection, AlignsMeaningsAfterTheWidestCodeAndIndentsContinuationLines) {
  constexpr std::array<ExitStatus, 3> statuses{{
      {0, 0, "verified"},
      {2, 7, "a file is missing:\nno kernel, ..."},
      {64, 64, "usage error"},
  }};
  EXPECT_EQ(ExitStatusSection(statuses),
            "Exit status:\n"
            "  0    verified\n"
            "  2-7  a file is missing:\n"
            "       no kernel, ...\n"
            "  64   usage error\n");
}

}  // namespace
}  // namespace common
