// Validation of a firmware package (TZ*.PFU): header, presence of the three
// parts, their blocks' magic texts and the new-panel rule.
#pragma once

#include <cstdint>
#include <string_view>

#include "fwimage/firmloader_state.h"
#include "fwimage/format.h"
#include "fwimage/image_info_block.h"
#include "fwimage/refusal.h"

namespace firmloader {

// Presence bits of ImagePresence.
inline constexpr std::uint32_t PRESENT_SBOOT = 0x01;
inline constexpr std::uint32_t PRESENT_EBOOT = 0x02;
inline constexpr std::uint32_t PRESENT_UNUSED = 0x04;  // always set by a header read; never read
inline constexpr std::uint32_t PRESENT_NK = 0x08;

// Validates the package at path (device path): reads the header into ctx.state.PackageHeader,
// sets presence, reads each present part's block into its instance, tests magic texts and,
// on a new-panel device, the panel rule on the blocks of the parts this package holds.
// Returns one of CHK_OK, CHK_ACCESS, CHK_FOREIGN, CHK_NEWLCD; sets PackageInfoLoaded. A
// refusal's cause is appended to why when it is given. On a device that requires signatures the
// package's signature is checked first, and a package without a valid one is refused with
// CHK_SIGNATURE before anything of it is read into the state; signature receives the verdict.
std::uint8_t CheckPFUImageFile(FirmLoaderContext& ctx, std::u16string_view path, ImageInfoBlock& newSbootInfo,
                               ImageInfoBlock& newEbootInfo, ImageInfoBlock& newNkInfo, std::uint32_t& presence,
                               Refusals* why = nullptr, crypto::SignatureVerdict* signature = nullptr);

}  // namespace firmloader
