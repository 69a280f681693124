// Validation of one boot or OS image file against the device, and the version
// rule for devices fitted with the new display panel.
#pragma once

#include <cstdint>
#include <string_view>

#include "fwimage/firmloader_state.h"
#include "fwimage/image_info_block.h"

namespace firmloader {

// Validation result bits (CheckImageFile combines them; CheckPFUImageFile returns one).
inline constexpr std::uint8_t CHK_OK = 0x00;
inline constexpr std::uint8_t CHK_ACCESS = 0x01;
inline constexpr std::uint8_t CHK_FOREIGN = 0x04;
inline constexpr std::uint8_t CHK_MISMATCH = 0x08;
inline constexpr std::uint8_t CHK_NEWLCD = 0x20;

// Image kinds with size and placement limits (indexes of the scan's pattern table).
inline constexpr int IMAGE_TYPE_SBOOT = 0;
inline constexpr int IMAGE_TYPE_EBOOT = 2;
inline constexpr int IMAGE_TYPE_FLASHIMAGE = 6;

// Image file layout: the words read before the block, and the block's position.
namespace image_layout {
inline constexpr std::uint32_t kRomSignature = 64;  // 0x43454345, "ECEC"
inline constexpr std::uint32_t kTocAddress = 68;
inline constexpr std::uint32_t kTocOffset = 72;
inline constexpr std::uint32_t kInfoBlock = 256;  // the ImageInfoBlock, 880 bytes
inline constexpr std::uint32_t kRomSignatureValue = 0x43454345;
}  // namespace image_layout

// Accepted ranges of one kind, unsigned, both ends inclusive.
struct ImageLimits {
  std::uint32_t minSize, maxSize;
  std::uint32_t minTocOffset, maxTocOffset;
  std::uint32_t minTocAddress, maxTocAddress;
};

// The limits of kinds 0, 2 and 6; null for every other kind (no limits test).
const ImageLimits* LimitsOfKind(int kind);

// The panel messages written into ErrorText.
inline constexpr std::u16string_view kNewLcdMessage11 = u"Device with new LCD, requires 11.05 C2 or later";
inline constexpr std::u16string_view kNewLcdMessage10 = u"Device with new LCD, requires 10.07 or later";

// 1 when block's OS version satisfies the new-panel rule (11.05 C2 or later on revision 11,
// 10.07 or later on revision 10), else 0.
int IsNewLcdCompatible(const ImageInfoBlock& block);

// Validates the image file at path (device path) as an image of kind: reads its block into
// newInfo and tests magic, revision, panel rule, ROM signature and limits. Returns CHK_* bits;
// may write ctx.state.ErrorText. currentInfo is not consulted by any test.
std::uint8_t CheckImageFile(FirmLoaderContext& ctx, int kind, std::u16string_view path, ImageInfoBlock& newInfo,
                            const ImageInfoBlock& currentInfo);

}  // namespace firmloader
