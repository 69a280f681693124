// Validation of one boot or OS image file against the device, and the version
// rule for devices fitted with the new display panel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fwimage/firmloader_state.h"
#include "fwimage/format.h"
#include "fwimage/image_info_block.h"
#include "fwimage/refusal.h"
#include "platform/crypto/trusted_keys.h"

namespace firmloader {

// Validation result bits (CheckImageFile combines them; CheckPFUImageFile returns one).
inline constexpr std::uint8_t CHK_OK = 0x00;
inline constexpr std::uint8_t CHK_ACCESS = 0x01;
inline constexpr std::uint8_t CHK_FOREIGN = 0x04;
inline constexpr std::uint8_t CHK_MISMATCH = 0x08;
inline constexpr std::uint8_t CHK_NEWLCD = 0x20;
// On a device that requires signatures: no valid signature by a trusted key (returned alone).
inline constexpr std::uint8_t CHK_SIGNATURE = 0x40;

// The names of the bits set in a validation result, lowest first; {"CHK_OK"} when none is.
std::vector<std::string> ResultBitNames(std::uint8_t result);

// The panel messages written into ErrorText.
inline constexpr std::u16string_view kNewLcdMessage11 = u"Device with new LCD, requires 11.05 C2 or later";
inline constexpr std::u16string_view kNewLcdMessage10 = u"Device with new LCD, requires 10.07 or later";

// 1 when block's OS version satisfies the new-panel rule (11.05 C2 or later on revision 11,
// 10.07 or later on revision 10), else 0.
int IsNewLcdCompatible(const ImageInfoBlock& block);

// The rule text of the new-panel rule for a block's revision, as the panel messages name it.
std::string NewLcdRule(const ImageInfoBlock& block);

// A block's OS version as the panel rule reads it: revision, minor and suffix, dot-separated.
std::string OsVersionOf(const ImageInfoBlock& block);

// The causes both validations record, appended to why when it is given: a file that could
// not be used (CHK_ACCESS), a block with the wrong magic text (CHK_FOREIGN), a block that fails
// the new-panel rule (CHK_NEWLCD). part names a package's part, empty for an image file.
void RecordAccessRefusal(Refusals* why, RefusalCause cause, std::string field, std::string found, std::uint32_t error);
void RecordMagicRefusal(Refusals* why, std::string part, const ImageInfoBlock& block);
void RecordPanelRefusal(Refusals* why, std::string part, const ImageInfoBlock& block);

// Validates the image file at path (device path) as an image of kind: reads its block into
// newInfo and tests magic, revision, panel rule, ROM signature and limits. Returns CHK_* bits;
// may write ctx.state.ErrorText. currentInfo is not consulted by any test. A refusal's causes
// are appended to why when it is given. On a device that requires signatures the file's
// signature is checked first, and a file without a valid one is refused with CHK_SIGNATURE
// before its block is read; signature receives the verdict.
std::uint8_t CheckImageFile(FirmLoaderContext& ctx, ImageKind kind, std::u16string_view path, ImageInfoBlock& newInfo,
                            const ImageInfoBlock& currentInfo, Refusals* why = nullptr,
                            crypto::SignatureVerdict* signature = nullptr);

}  // namespace firmloader
