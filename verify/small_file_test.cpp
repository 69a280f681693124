#include "verify/small_file.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_support.h"

namespace auditor {

namespace {

using testing_support::PatternBytes;
using testing_support::TempDir;

// A file is read whole up to the limit and refused beyond it, whatever its size
// against the buffer the read starts with.
TEST(SmallFile, ReadsAFileUpToTheLimitAndRefusesALongerOne) {
  constexpr std::size_t kLimit = 1000;
  struct Case {
    std::size_t size;
    bool read;
  };
  const Case cases[] = {{0, true},      {1, true},           {kLimit - 1, true},
                        {kLimit, true}, {kLimit + 1, false}, {3 * kLimit, false}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string bytes = PatternBytes(c.size, static_cast<std::uint32_t>(c.size));
    const SmallFile file = ReadSmallFile(dir.Write("SHA256SUMS", bytes), kLimit);
    EXPECT_EQ(file.read, c.read);
    if (c.read) {
      EXPECT_EQ(file.bytes, bytes);
      EXPECT_EQ(file.error, "");
    } else {
      EXPECT_EQ(file.bytes, "");
      EXPECT_EQ(file.error, "longer than 1000 bytes");
    }
  }
  EXPECT_EQ(ReadSmallFile(dir.Join("missing"), kLimit).error, "not found");
  dir.MakeDir("folder");
  EXPECT_EQ(ReadSmallFile(dir.Join("folder"), kLimit).error, "a folder, not a file");
}

}  // namespace

}  // namespace auditor
