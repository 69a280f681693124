// Field access to the shared-arguments region: each field at its offset, read
// when asked and written at once, nothing outside the field touched.
#include "updater/platform_shared_args.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/simulated/device_services_fake.h"

namespace firmloader {
namespace {

namespace layout = shared_args_layout;
using ::testing::ElementsAre;

// A region whose every byte differs from its neighbours.
std::vector<std::uint8_t> PatternRegion() {
  std::vector<std::uint8_t> region(kPlatformSharedArgsSize);
  for (std::size_t i = 0; i < region.size(); ++i) region[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return region;
}

void PutU32(std::vector<std::uint8_t>& region, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) region[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(PlatformSharedArgs, ReadsNewLcdPanelLittleEndianWhenAsked) {
  platform::FakeRegion region;
  region.bytes = PatternRegion();
  PutU32(region.bytes, layout::kNewLcdPanel, 0x04030201u);
  const PlatformSharedArgs args(region);
  EXPECT_EQ(args.NewLcdPanel(), 0x04030201u);
  PutU32(region.bytes, layout::kNewLcdPanel, 1);  // another party's write
  EXPECT_EQ(args.NewLcdPanel(), 1u);
  EXPECT_THAT(region.accesses, ElementsAre("read 1472 4", "read 1472 4"));
}

TEST(PlatformSharedArgs, PfuFileNameRunsToItsNulOrTheFieldsEnd) {
  platform::FakeRegion region;
  region.bytes = PatternRegion();
  const PlatformSharedArgs args(region);
  args.ClearPfuFileName();
  const std::string name = "TZ480.PFU";
  args.WritePfuFileName(std::vector<std::uint8_t>(name.begin(), name.end()));
  EXPECT_EQ(args.PfuFileName(), name);
  EXPECT_THAT(region.accesses, ElementsAre("write 1504 260", "write 1504 9", "read 1504 260"));

  // Without a NUL the name stops at the field's end, never in updateFlags.
  std::fill_n(region.bytes.begin() + layout::kPfuFileName, layout::kPfuFileNameSize, 'A');
  EXPECT_EQ(args.PfuFileName(), std::string(260, 'A'));
  // A text longer than the field is cut at the field's end.
  args.WritePfuFileName(std::vector<std::uint8_t>(300, 'B'));
  EXPECT_EQ(region.accesses.back(), "write 1504 260");
  EXPECT_EQ(region.bytes[layout::kUpdateFlags], PatternRegion()[layout::kUpdateFlags]);
}

TEST(PlatformSharedArgs, QuietFlagIsOredIntoTheCurrentWordAndNoOtherByteChanges) {
  const std::uint32_t before[] = {0, 0x4000, 0xFFFFBFFFu, 0x12340001u};
  for (const std::uint32_t flags : before) {
    SCOPED_TRACE(flags);
    platform::FakeRegion region;
    region.bytes = PatternRegion();
    PutU32(region.bytes, layout::kUpdateFlags, flags);
    auto expected = region.bytes;
    PutU32(expected, layout::kUpdateFlags, flags | 0x4000u);

    const PlatformSharedArgs args(region);
    EXPECT_EQ(args.UpdateFlags(), flags);
    args.SetUpdateFlagQuiet();
    EXPECT_EQ(args.UpdateFlags(), flags | UPDATE_FLAG_QUIET);
    EXPECT_EQ(region.bytes, expected);
    EXPECT_THAT(region.accesses, ElementsAre("read 1764 4", "read 1764 4", "write 1764 4", "read 1764 4"));
  }
}

TEST(PlatformSharedArgs, ALostRegionReadsZerosAndTellsSo) {
  platform::FakeRegion region;
  region.bytes = PatternRegion();
  region.failFromAccess = 1;
  const PlatformSharedArgs args(region);
  EXPECT_FALSE(args.Lost());
  EXPECT_EQ(args.UpdateFlags(), 0u);
  EXPECT_EQ(args.PfuFileName(), "");
  EXPECT_TRUE(args.Lost());
  args.SetUpdateFlagQuiet();
  EXPECT_EQ(region.bytes, PatternRegion());
}

}  // namespace
}  // namespace firmloader
