// Field access to the shared-arguments region: each field at its offset, and
// nothing outside the field touched.
#include "updater/platform_shared_args.h"

#include <gtest/gtest.h>

#include <vector>

namespace firmloader {
namespace {

namespace layout = shared_args_layout;

// A region whose every byte differs from its neighbours.
std::vector<std::uint8_t> PatternRegion() {
  std::vector<std::uint8_t> region(kPlatformSharedArgsSize);
  for (std::size_t i = 0; i < region.size(); ++i) region[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return region;
}

void PutU32(std::vector<std::uint8_t>& region, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) region[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(PlatformSharedArgs, ReadsNewLcdPanelLittleEndianAtItsOffset) {
  auto region = PatternRegion();
  PutU32(region, layout::kNewLcdPanel, 0x04030201u);
  const PlatformSharedArgs args(region.data());
  EXPECT_EQ(args.NewLcdPanel(), 0x04030201u);
  PutU32(region, layout::kNewLcdPanel, 1);
  EXPECT_EQ(args.NewLcdPanel(), 1u);
}

TEST(PlatformSharedArgs, PfuFileNameRunsToItsNulOrTheFieldsEnd) {
  auto region = PatternRegion();
  const std::string name = "TZ480.PFU";
  std::copy(name.begin(), name.end(), region.begin() + layout::kPfuFileName);
  region[layout::kPfuFileName + name.size()] = 0;
  const PlatformSharedArgs args(region.data());
  EXPECT_EQ(args.PfuFileName(), name);

  // Without a NUL the name stops at the field's end, never in updateFlags.
  std::fill_n(region.begin() + layout::kPfuFileName, layout::kPfuFileNameSize, 'A');
  EXPECT_EQ(args.PfuFileName(), std::string(260, 'A'));
  EXPECT_EQ(args.PfuFileNameBytes().data(), region.data() + 1504);
}

TEST(PlatformSharedArgs, QuietFlagIsSetByOrAndNoOtherByteChanges) {
  const std::uint32_t before[] = {0, 0x4000, 0xFFFFBFFFu, 0x12340001u};
  for (const std::uint32_t flags : before) {
    SCOPED_TRACE(flags);
    auto region = PatternRegion();
    PutU32(region, layout::kUpdateFlags, flags);
    auto expected = region;
    PutU32(expected, layout::kUpdateFlags, flags | 0x4000u);

    const PlatformSharedArgs args(region.data());
    EXPECT_EQ(args.UpdateFlags(), flags);
    args.SetUpdateFlagQuiet();
    EXPECT_EQ(args.UpdateFlags(), flags | UPDATE_FLAG_QUIET);
    EXPECT_EQ(region, expected);
  }
}

}  // namespace
}  // namespace firmloader
