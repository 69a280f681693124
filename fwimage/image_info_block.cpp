/*
 * Reads the fields of an 880-byte ImageInfoBlock in place. Number fields are little-endian 32-bit
 * words, and text fields end at their first NUL or at their width. Any field that would reach past
 * the block throws std::out_of_range instead of reading beyond the array. Decimal parsing wraps
 * modulo 2^32. Version texts are widened byte by byte with sign extension into a 20-character
 * buffer, so at most 19 characters are kept.
 */
#include "fwimage/image_info_block.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "common/le_bytes.h"

namespace firmloader {

// The class must hold nothing but its byte array, so a block read straight into bytes is the whole
// record.
static_assert(sizeof(ImageInfoBlock) == kImageInfoBlockSize, "a block is exactly its 880 bytes");

std::uint32_t ImageInfoBlock::U32(std::size_t offset) const {
  // ReadLe32 yields no word when four bytes at offset do not fit. For example, kSbootDay 864 ends
  // at 868, inside the 880 bytes.
  const auto word = common::ReadLe32(bytes, offset);
  if (!word) throw std::out_of_range("ImageInfoBlock: field beyond the block");
  return *word;
}

std::string_view ImageInfoBlock::Text(BlockTextField field) const {
  // Written as two comparisons so offset + width cannot overflow. For example, kMagic {171, 14}
  // passes because 14 <= 880 - 171.
  if (field.offset > bytes.size() || field.width > bytes.size() - field.offset) {
    throw std::out_of_range("ImageInfoBlock: text field beyond the block");
  }
  const auto* begin = reinterpret_cast<const char*>(bytes.data() + field.offset);
  std::size_t n = 0;
  while (n < field.width && begin[n] != '\0') ++n;
  return std::string_view(begin, n);
}

// Example: kHwRevision (width 20) holding "11" then NUL gives held size 2 < 20, which matches
// "11". A field whose 20 bytes hold no NUL gives size 20 and never matches, even when the text
// agrees.
bool ImageInfoBlock::TextEquals(BlockTextField field, std::string_view text) const {
  const std::string_view held = Text(field);
  // The field's NUL must lie inside the field: held shorter than the width.
  return held.size() < field.width && held == text;
}

// Example: "  -12x" skips the blanks, takes the minus sign, reads 12 and stops at 'x', giving -12.
// "4294967297" wraps to 1, and a text without digits gives 0.
std::int32_t ImageInfoBlock::TextToNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\v' || text[i] == '\f')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;  // unsigned arithmetic wraps like the platform's 32-bit conversion
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    ++i;
  }
  // Negation modulo 2^32, so "-5" becomes 0xFFFFFFFB and then -5 after the cast.
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

bool IsAcceptedRevision(const ImageInfoBlock& block) {
  return std::any_of(AcceptedRevisions.begin(), AcceptedRevisions.end(),
                     [&](std::string_view revision) { return block.TextEquals(block_layout::kHwRevision, revision); });
}

std::size_t AsciiToWide(std::string_view source, std::span<char16_t> destination) {
  // With no room even for the terminator, nothing is written.
  if (destination.empty()) return 0;
  std::size_t n = 0;
  // n + 1 < size keeps one slot free for the terminating 0.
  while (n < source.size() && source[n] != '\0' && n + 1 < destination.size()) {
    // Each byte is sign-extended: 0x80..0xFF become 0xFF80..0xFFFF.
    destination[n] = static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(source[n])));
    ++n;
  }
  destination[n] = 0;
  return n;
}

std::u16string VersionText(std::string_view source) {
  // With 20 slots, a 25-character source keeps its first 19, and an empty source gives an empty
  // text.
  std::array<char16_t, 20> buffer{};
  const std::size_t n = AsciiToWide(source, buffer);
  return std::u16string(buffer.data(), n);
}

}  // namespace firmloader
