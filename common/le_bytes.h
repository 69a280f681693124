// Little-endian words in byte buffers: the byte order of every word in the
// TZ480's image files, packages, information blocks and shared region, of MD5's
// input words and of Windows resources. Every reader checks its bounds.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace common {

// The 32-bit word in four bytes whose bound the type already proves.
constexpr std::uint32_t Le32(std::span<const std::uint8_t, 4> bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The 16-bit word at offset at, or nothing when its bytes do not all lie within bytes.
constexpr std::optional<std::uint16_t> ReadLe16(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 2) return std::nullopt;
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The 32-bit word at offset at, or nothing when its bytes do not all lie within bytes.
constexpr std::optional<std::uint32_t> ReadLe32(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
  return Le32(bytes.subspan(at).first<4>());
}

// Writes value at offset at; false, with nothing written, when it does not fit.
constexpr bool WriteLe16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
  if (at > bytes.size() || bytes.size() - at < 2) return false;
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
  return true;
}

// Writes value at offset at; false, with nothing written, when it does not fit.
constexpr bool WriteLe32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  if (at > bytes.size() || bytes.size() - at < 4) return false;
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return true;
}

}  // namespace common
