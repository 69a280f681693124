// The TZ480's image and package format, stated once: the image kinds and the
// names that give them, the layout of an image file, of a package header and
// of the information block, and the size and placement limits of each kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace firmloader {

// An image kind: the index of the candidate's name pattern in the scan's pattern table.
// SBOOT, EBOOT and FLASHIMAGE (the OS image) have size and placement limits; the other
// image kinds pass the limits step without a test.
enum class ImageKind : int {
  sboot = 0,       // "SBOOT*.OUT", IMAGE_TYPE_SBOOT
  sbootNb0 = 1,    // "SBOOT.NB0"
  eboot = 2,       // "EBOOT*.OUT", IMAGE_TYPE_EBOOT
  ebootOut = 3,    // "EBOOT.OUT"
  ipl = 4,         // "IPL*.OUT"
  iplNb0 = 5,      // "IPL.NB0"
  flashImage = 6,  // "NK*.OUT", IMAGE_TYPE_FLASHIMAGE
  nkOut = 7,       // "NK.OUT"
  package = 8,     // "TZ*.PFU"
};

inline constexpr std::size_t kImageKindCount = 9;

// The kind's number, as the reports show it.
constexpr int KindNumber(ImageKind kind) { return static_cast<int>(kind); }

// The kind of a number 0..8.
constexpr ImageKind KindOfNumber(int number) { return static_cast<ImageKind>(number); }

// Image-name patterns; the index is the image kind.
inline constexpr std::array<std::u16string_view, kImageKindCount> kImagePatterns = {
    u"SBOOT*.OUT", u"SBOOT.NB0", u"EBOOT*.OUT", u"EBOOT.OUT", u"IPL*.OUT",
    u"IPL.NB0",    u"NK*.OUT",   u"NK.OUT",     u"TZ*.PFU"};

// The name pattern of kind.
constexpr std::u16string_view PatternOfKind(ImageKind kind) {
  return kImagePatterns[static_cast<std::size_t>(KindNumber(kind))];
}

// The order in which a file name is given a kind: packages, then the validated image kinds,
// then their fallback names.
inline constexpr std::array<ImageKind, kImageKindCount> kKindsByPriority = {
    ImageKind::package,  ImageKind::sboot, ImageKind::eboot,  ImageKind::flashImage, ImageKind::sbootNb0,
    ImageKind::ebootOut, ImageKind::ipl,   ImageKind::iplNb0, ImageKind::nkOut};

// ---- the information block ----

inline constexpr std::size_t kImageInfoBlockSize = 880;

// A text field: its offset in the block and its width (the bound of every read).
struct BlockTextField {
  std::size_t offset;
  std::size_t width;
};

// Information block layout, in the order of the record.
namespace block_layout {
inline constexpr std::size_t kOsYear = 0;   // signed 32-bit
inline constexpr std::size_t kOsMonth = 4;  // unsigned 32-bit, 1..12 or no date
inline constexpr std::size_t kOsDay = 8;    // signed 32-bit
inline constexpr std::size_t kEbootYear = 24;
inline constexpr std::size_t kEbootMonth = 28;
inline constexpr std::size_t kEbootDay = 32;
inline constexpr BlockTextField kHwRevision{51, 20};
inline constexpr BlockTextField kOsMinor{71, 20};
inline constexpr BlockTextField kEbootMinor{91, 20};
inline constexpr BlockTextField kSbootMinor{111, 20};
inline constexpr BlockTextField kOsSuffix{131, 5};  // letter at 131, digit at 132
inline constexpr BlockTextField kSbootSuffix{136, 5};
// Begins at 141; nothing read lies between 146 and the magic text, so it is given the
// width of its two sibling suffix fields.
inline constexpr BlockTextField kEbootSuffix{141, 5};
inline constexpr BlockTextField kMagic{171, 14};  // "TZ_1277560600" and its NUL
inline constexpr std::size_t kSbootYear = 856;
inline constexpr std::size_t kSbootMonth = 860;
inline constexpr std::size_t kSbootDay = 864;
static_assert(kSbootDay + 4 + 12 == kImageInfoBlockSize);
static_assert(kMagic.offset + kMagic.width == 185);
}  // namespace block_layout

// The magic text that marks a block built for this device family.
inline constexpr std::string_view kImageMagic = "TZ_1277560600";

// ---- image files ----

// Image file layout: the words read before the block, and the block's position.
namespace image_layout {
inline constexpr std::uint32_t kRomSignature = 64;  // 0x43454345, "ECEC"
inline constexpr std::uint32_t kTocAddress = 68;
inline constexpr std::uint32_t kTocOffset = 72;
inline constexpr std::uint32_t kInfoBlock = 256;  // the ImageInfoBlock, 880 bytes
inline constexpr std::uint32_t kRomSignatureValue = 0x43454345;
static_assert(kTocAddress == kRomSignature + 4 && kTocOffset == kTocAddress + 4);
static_assert(kTocOffset + 4 <= kInfoBlock);
}  // namespace image_layout

// Accepted ranges of one kind, unsigned, both ends inclusive.
struct ImageLimits {
  std::uint32_t minSize, maxSize;
  std::uint32_t minTocOffset, maxTocOffset;
  std::uint32_t minTocAddress, maxTocAddress;
};

inline constexpr ImageLimits kSbootLimits{60000, 65536, 0x9000, 0xB000, 0xA000, 0xB000};
inline constexpr ImageLimits kEbootLimits{0x40000, 0x80000, 0x20000, 0x40000, 0x80000000, 0x81000000};
inline constexpr ImageLimits kFlashImageLimits{0xA00000, 0x4000000, 0x1000000, 0x3500000, 0x81000000, 0x84000000};

// The limits of SBOOT, EBOOT and FLASHIMAGE; null for every other kind (no limits test).
constexpr const ImageLimits* LimitsOfKind(ImageKind kind) {
  switch (kind) {
    case ImageKind::sboot:
      return &kSbootLimits;
    case ImageKind::eboot:
      return &kEbootLimits;
    case ImageKind::flashImage:
      return &kFlashImageLimits;
    default:
      return nullptr;
  }
}

// ---- packages ----

// Size of the package header.
inline constexpr std::size_t kPackageHeaderSize = 48;

// Package header layout (the first 48 bytes): each part's offset in the file, 0 when the
// package does not hold it; a part's block lies 256 bytes after its start.
namespace package_layout {
inline constexpr std::size_t kSbootOffset = 16;
inline constexpr std::size_t kEbootOffset = 24;
inline constexpr std::size_t kNkOffset = 40;
inline constexpr std::uint32_t kBlockInPart = 256;
static_assert(kNkOffset + 4 <= kPackageHeaderSize, "every part offset lies inside the header");
static_assert(kBlockInPart == image_layout::kInfoBlock, "a part is an image file");
}  // namespace package_layout

}  // namespace firmloader
