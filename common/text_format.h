// Small texts every tool writes about bytes it read: a field in quotes, a
// 32-bit word in hexadecimal, bytes as hexadecimal digits.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace common {

// text between double quotes; a byte outside printable ASCII, a quote or a
// backslash is written \xNN, so the result is plain ASCII whatever text holds.
std::string Quoted(std::string_view text);

// value as "0x" and eight upper-case hexadecimal digits ("0x00009000").
std::string Hex32(std::uint32_t value);

// bytes as two lower-case hexadecimal digits each, without separator.
std::string HexBytes(std::span<const std::uint8_t> bytes);

}  // namespace common
