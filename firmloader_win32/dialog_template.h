// A dialog template as the platform stores it in a program's resources (the
// plain form, not the extended one), read and changed as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace firmloader {

// Byte layout of a plain dialog template: the header, then menu, class and caption
// (each an ordinal or a text), the font when DS_SETFONT is set, then the controls,
// each starting on a 4-byte boundary. Integers are little-endian; texts UTF-16 with NUL.
namespace dialog_template_layout {
inline constexpr std::size_t kStyle = 0;           // 32-bit window style
inline constexpr std::size_t kExStyle = 4;         // 32-bit extended style
inline constexpr std::size_t kItemCount = 8;       // 16-bit number of controls
inline constexpr std::size_t kHeaderSize = 18;     // then x, y, cx, cy (16 bits each) end the header
inline constexpr std::uint32_t kDsSetFont = 0x40;  // the header is followed by point size and face

// Each control: style, extended style, x, y, cx, cy, id, then class, text and creation data.
inline constexpr std::size_t kItemStyle = 0;
inline constexpr std::size_t kItemExStyle = 4;
inline constexpr std::size_t kItemId = 16;
inline constexpr std::size_t kItemHeaderSize = 18;

// The extended form begins with version 1 and the signature 0xFFFF.
inline constexpr std::uint16_t kExtendedSignature = 0xFFFF;
}  // namespace dialog_template_layout

// ORs bits into the style of the control controlId of a plain dialog template. False, with
// the bytes unchanged, when they are not a complete plain template or hold no such control.
bool AddControlStyle(std::vector<std::uint8_t>& dialogTemplate, std::uint16_t controlId, std::uint32_t bits);

}  // namespace firmloader
