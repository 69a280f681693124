// Reads the fields of a resource of the program under test (dialog templates, icon
// groups, version information) as the program file holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace wine_ui {

// Little-endian reader over a resource's bytes; reading past the end fails the test and gives 0.
class ResourceReader {
 public:
  explicit ResourceReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint16_t U16();
  std::uint32_t U32() {
    const std::uint32_t low = U16();
    return low | static_cast<std::uint32_t>(U16()) << 16;
  }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  // A NUL-terminated UTF-16 text (ASCII expected).
  std::string Text();
  // A name-or-ordinal field: 0xFFFF then the ordinal, which comes back as "#<n>", or a text.
  std::string NameOrOrdinal();
  void Skip(std::size_t n) {
    if (Need(n)) pos_ += n;
  }
  void AlignTo4() { pos_ = (pos_ + 3) & ~std::size_t{3}; }
  std::size_t Pos() const noexcept { return pos_; }
  bool Ok() const noexcept { return ok_; }

 private:
  // Whether n more bytes are there; if not, fails the test and moves to the end.
  bool Need(std::size_t n);

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace wine_ui
