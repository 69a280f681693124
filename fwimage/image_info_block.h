// ImageInfoBlock: the 880-byte record that names a firmware build, found at
// offset 256 of every image file and package part and returned for the running
// firmware by the system-information driver.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fwimage/format.h"

namespace firmloader {

// The hardware revisions FirmLoader knows, in order.
inline constexpr std::array<std::string_view, 2> AcceptedRevisions = {"10", "11"};

// AcceptedRevisions as texts, for the values a refusal allows.
inline std::vector<std::string> AcceptedRevisionTexts() {
  return std::vector<std::string>(AcceptedRevisions.begin(), AcceptedRevisions.end());
}

// One block: 880 raw bytes, all zero when constructed; fields are read in place.
class ImageInfoBlock {
 public:
  // The raw record, read into directly by the validations and the driver request.
  std::array<std::uint8_t, kImageInfoBlockSize> bytes{};

  std::int32_t osYear() const { return I32(block_layout::kOsYear); }
  std::uint32_t osMonth() const { return U32(block_layout::kOsMonth); }
  std::int32_t osDay() const { return I32(block_layout::kOsDay); }
  std::int32_t ebootYear() const { return I32(block_layout::kEbootYear); }
  std::uint32_t ebootMonth() const { return U32(block_layout::kEbootMonth); }
  std::int32_t ebootDay() const { return I32(block_layout::kEbootDay); }
  std::int32_t sbootYear() const { return I32(block_layout::kSbootYear); }
  std::uint32_t sbootMonth() const { return U32(block_layout::kSbootMonth); }
  std::int32_t sbootDay() const { return I32(block_layout::kSbootDay); }

  std::string_view hwRevision() const { return Text(block_layout::kHwRevision); }
  std::string_view osMinor() const { return Text(block_layout::kOsMinor); }
  std::string_view ebootMinor() const { return Text(block_layout::kEbootMinor); }
  std::string_view sbootMinor() const { return Text(block_layout::kSbootMinor); }
  std::string_view osSuffix() const { return Text(block_layout::kOsSuffix); }
  std::string_view sbootSuffix() const { return Text(block_layout::kSbootSuffix); }
  std::string_view ebootSuffix() const { return Text(block_layout::kEbootSuffix); }
  std::string_view magic() const { return Text(block_layout::kMagic); }

  // The field's text: its bytes up to the first NUL, or the whole field when it has none.
  std::string_view Text(BlockTextField field) const;
  // Byte-wise equality up to and including the terminating NUL: the field must hold text
  // followed by a NUL inside its width.
  bool TextEquals(BlockTextField field, std::string_view text) const;
  // The field's value as a decimal number (leading blanks, optional sign, digits; 0 without digits).
  std::int32_t Number(BlockTextField field) const { return TextToNumber(Text(field)); }
  // The signed byte at offset (the panel rule compares the suffix characters this way).
  std::int8_t SignedByte(std::size_t offset) const { return static_cast<std::int8_t>(bytes.at(offset)); }

  // A decimal text's value as described for Number (wraps like a 32-bit int on overflow).
  static std::int32_t TextToNumber(std::string_view text);

 private:
  std::uint32_t U32(std::size_t offset) const;
  std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
};

// True when the month field names a month, that is month - 1 is at most 11 (unsigned).
inline bool IsValidMonth(std::uint32_t month) { return month - 1u <= 11u; }

// True when text is one of AcceptedRevisions (the field must be NUL-terminated inside its width).
bool IsAcceptedRevision(const ImageInfoBlock& block);

// Copies the 8-bit text up to its NUL (or the end of source) into destination, one wide
// character per byte with each byte sign-extended (0x80..0xFF become 0xFF80..0xFFFF), and
// writes a terminating 0. At most destination.size() - 1 characters are copied (the rest is
// cut off). Returns the number of characters copied; 0 means an empty text.
std::size_t AsciiToWide(std::string_view source, std::span<char16_t> destination);

// A version text (revision, minor, suffix) as FirmLoader shows and compares it: converted by
// AsciiToWide into a buffer of 20 wide characters, so at most 19 are kept.
std::u16string VersionText(std::string_view source);

}  // namespace firmloader
