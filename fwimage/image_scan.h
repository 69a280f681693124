// The image search and the decision which set of parts may be installed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "fwimage/firmloader_state.h"
#include "fwimage/format.h"
#include "fwimage/image_info_block.h"
#include "fwimage/wide_text.h"

namespace firmloader {

// Result of ScanImage.
enum ScanOutcome : int {
  ERR_NONE = 0,
  ERR_FILE_NOTFOUND = 1,
  ERR_FILE_MULTICOPYES = 2,
  ERR_FILE_COMBINATION = 3,
  ERR_FILE_NONAME = 4,
};

// Device folders searched.
inline constexpr std::u16string_view kStorageCardFolder = u"\\Storage Card\\";
inline constexpr std::u16string_view kRootFolder = u"\\";

// The image search builds its paths in 52 wide characters (NUL included): the card folder
// and at most 37 name characters. Longer names are skipped, never cut short.
inline constexpr std::size_t kImagePathLength = 52;

// The combination table: whether a set of found parts may be installed.
ScanOutcome CombinationOutcome(bool sbootFound, bool ebootFound, bool nkFound);

// Searches packages (quiet: the name in pfuFileName; interactive: "TZ*.PFU") on the card, then
// in the root; validates each match with CheckPFUImageFile and returns how many counted.
// destination receives the bare name of the last counted package.
int FindPFUImageFile(FirmLoaderContext& ctx, WideText260& destination, ImageInfoBlock& newSbootInfo,
                     ImageInfoBlock& newEbootInfo, ImageInfoBlock& newNkInfo, std::uint32_t& presence);

// Searches the card for the pattern of kind. Given newInfo and currentInfo, validates every
// match with CheckImageFile, counts the CHK_OK ones and leaves the last counted name in
// destination; given null, leaves the first match's name and returns 0.
int FindImageFile(FirmLoaderContext& ctx, ImageKind kind, WideText260& destination, ImageInfoBlock* newInfo,
                  const ImageInfoBlock* currentInfo);

// The scan: package search, then (interactive, no counted package) SBOOT, EBOOT and NK images;
// multiple-copy and revision checks and the combination decision. Leaves its findings in ctx.state.
ScanOutcome ScanImage(FirmLoaderContext& ctx);

}  // namespace firmloader
