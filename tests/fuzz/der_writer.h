// A few DER encodings, enough to build key structures for the fuzz seeds and
// dictionaries: tag-length-value, unsigned integers, object identifiers.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tests/fuzz/fuzz_inputs.h"

namespace fuzzing::der {

inline constexpr std::uint8_t kInteger = 0x02;
inline constexpr std::uint8_t kBitString = 0x03;
inline constexpr std::uint8_t kOctetString = 0x04;
inline constexpr std::uint8_t kNull = 0x05;
inline constexpr std::uint8_t kObjectId = 0x06;
inline constexpr std::uint8_t kSequence = 0x30;

// tag, the length of content in DER's shortest form, then content.
Bytes Tlv(std::uint8_t tag, std::span<const std::uint8_t> content);
// An INTEGER of the big-endian magnitude (a zero byte in front when its top bit is set).
Bytes Integer(std::span<const std::uint8_t> magnitude);
// An INTEGER of a small value.
Bytes SmallInteger(std::uint32_t value);
// The OBJECT IDENTIFIER of a dotted text ("1.2.840.113549.1.1.1"); throws std::invalid_argument on other text.
Bytes ObjectId(std::string_view dotted);
// The concatenation of parts.
Bytes Concat(std::initializer_list<Bytes> parts);

}  // namespace fuzzing::der
