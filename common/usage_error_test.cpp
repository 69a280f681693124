/*
 * Tests the exact wording of the usage-error and version lines. The version test compares against
 * kProjectVersion itself, so it holds for any non-empty version.
 */
#include "common/usage_error.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/version.h"

namespace common {
namespace {

TEST(UsageError, NamesTheProgramAndPointsAtItsHelp) {
  std::ostringstream err;
  WriteUsageError(err, "fwimage", "unknown option '--bogus'");
  EXPECT_EQ(err.str(), "fwimage: unknown option '--bogus'\nTry 'fwimage --help' for more information.\n");
}

TEST(UsageError, VersionLineIsProgramAndProjectVersion) {
  std::ostringstream out;
  WriteVersion(out, "image-auditor");
  EXPECT_EQ(out.str(), std::string("image-auditor ") + kProjectVersion + "\n");
  EXPECT_FALSE(std::string_view(kProjectVersion).empty());
}

}  // namespace
}  // namespace common
