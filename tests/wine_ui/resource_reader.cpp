/*
 * Every read goes through Need, which on a short buffer fails the test once, clears ok_ and parks
 * the position at the end, so later reads give 0.
 */
#include "tests/wine_ui/resource_reader.h"

#include <gtest/gtest.h>

namespace wine_ui {

std::uint16_t ResourceReader::U16() {
  if (!Need(2)) return 0;
  const auto v = static_cast<std::uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
  pos_ += 2;
  return v;
}

std::string ResourceReader::Text() {
  std::string out;
  for (std::uint16_t c = U16(); c != 0 && ok_; c = U16()) out.push_back(static_cast<char>(c));
  return out;
}

std::string ResourceReader::NameOrOrdinal() {
  // Peeks at the 0xFFFF marker without reading, so anything else is read whole by Text.
  if (pos_ + 2 <= bytes_.size() && bytes_[pos_] == 0xFF && bytes_[pos_ + 1] == 0xFF) {
    U16();
    std::string ordinal = "#";
    ordinal += std::to_string(U16());
    return ordinal;
  }
  return Text();
}

bool ResourceReader::Need(std::size_t n) {
  // Compares against the remaining length rather than pos_ + n, so a large n cannot overflow.
  if (n <= bytes_.size() && pos_ <= bytes_.size() - n) return true;
  ADD_FAILURE() << "resource ends early at byte " << pos_;
  ok_ = false;
  pos_ = bytes_.size();
  return false;
}

}  // namespace wine_ui
