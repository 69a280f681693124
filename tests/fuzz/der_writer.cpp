/*
 * Builds DER byte strings for the fuzz seeds and dictionaries. Tlv frames any content under a tag
 * with the shortest length form; Integer, SmallInteger and ObjectId work out their content bytes
 * and pass them to Tlv. Concat joins finished encodings, so a SEQUENCE can be built as
 * Tlv(kSequence, Concat({...})) from its encoded children.
 */
#include "tests/fuzz/der_writer.h"

#include <charconv>
#include <stdexcept>
#include <vector>

namespace fuzzing::der {

Bytes Tlv(std::uint8_t tag, std::span<const std::uint8_t> content) {
  Bytes out{tag};
  const std::size_t n = content.size();
  if (n < 0x80) {
    out.push_back(static_cast<std::uint8_t>(n));
  } else {
    Bytes length;
    // Long form: the length's bytes, big-endian with no leading zero, after 0x80 ORed with their
    // count; n = 300 (0x12C) gives the header 82 01 2C.
    for (std::size_t rest = n; rest != 0; rest >>= 8) length.insert(length.begin(), static_cast<std::uint8_t>(rest));
    out.push_back(static_cast<std::uint8_t>(0x80 | length.size()));
    out.insert(out.end(), length.begin(), length.end());
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

Bytes Integer(std::span<const std::uint8_t> magnitude) {
  // Skips leading zero bytes but always keeps the last byte, so 00 00 05 becomes 05 and 00 00
  // stays 00.
  std::size_t first = 0;
  while (first + 1 < magnitude.size() && magnitude[first] == 0) ++first;
  Bytes content(magnitude.begin() + static_cast<std::ptrdiff_t>(first), magnitude.end());
  // A set top bit would read as negative, so 0x80 gains a zero in front (02 02 00 80); an empty
  // magnitude becomes the single byte 00.
  if (content.empty() || (content[0] & 0x80) != 0) content.insert(content.begin(), 0);
  return Tlv(kInteger, content);
}

Bytes SmallInteger(std::uint32_t value) {
  const Bytes magnitude{static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                        static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  return Integer(magnitude);
}

Bytes ObjectId(std::string_view dotted) {
  std::vector<std::uint32_t> arcs;
  for (std::size_t pos = 0; pos <= dotted.size();) {
    const std::size_t end = std::min(dotted.find('.', pos), dotted.size());
    std::uint32_t arc = 0;
    const auto [stop, error] = std::from_chars(dotted.data() + pos, dotted.data() + end, arc);
    // from_chars must consume the whole arc, so an empty arc, a sign, any non-digit or a value
    // past 32 bits throws.
    if (error != std::errc() || stop != dotted.data() + end) throw std::invalid_argument("not a dotted identifier");
    arcs.push_back(arc);
    pos = end + 1;
  }
  if (arcs.size() < 2) throw std::invalid_argument("an identifier has two arcs or more");
  Bytes content;
  // The first two arcs share one number; every number is written in base 128, high groups first.
  arcs[1] += arcs[0] * 40;
  // Arc 1 now holds 40 * first + second (1.2 gives 42), so encoding starts there; 113549 becomes
  // 86 F7 0D, with the high bit set on every group but the last.
  for (std::size_t i = 1; i < arcs.size(); ++i) {
    Bytes groups{static_cast<std::uint8_t>(arcs[i] & 0x7F)};
    for (std::uint32_t rest = arcs[i] >> 7; rest != 0; rest >>= 7) {
      groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (rest & 0x7F)));
    }
    content.insert(content.end(), groups.begin(), groups.end());
  }
  return Tlv(kObjectId, content);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace fuzzing::der
