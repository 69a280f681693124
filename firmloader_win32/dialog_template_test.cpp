// Changing a control's style in a dialog template's bytes.
#include "firmloader_win32/dialog_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/le_bytes.h"

namespace firmloader {
namespace {

namespace dtl = dialog_template_layout;

// Builds template bytes field by field.
class Bytes {
 public:
  Bytes& U16(std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  Bytes& U32(std::uint32_t v) { return U16(static_cast<std::uint16_t>(v)).U16(static_cast<std::uint16_t>(v >> 16)); }
  Bytes& Text(std::u16string_view text) {
    for (char16_t c : text) U16(c);
    return U16(0);
  }
  Bytes& Ordinal(std::uint16_t v) { return U16(0xFFFF).U16(v); }
  Bytes& Align() {
    while (b.size() % 4 != 0) b.push_back(0);
    return *this;
  }
  Bytes& Item(std::uint32_t style, std::uint16_t id) {
    return Align().U32(style).U32(0).U16(3).U16(3).U16(20).U16(8).U16(id);
  }
  std::vector<std::uint8_t> b;
};

constexpr std::uint32_t kEditStyle = 0x50010804;
constexpr std::uint32_t kLabelStyle = 0x50020000;

// A dialog with a font and three controls: an edit box 1000 (class ordinal, empty text), a label
// 1002 (class and text as texts, two bytes of creation data) and an icon (ordinal text).
std::vector<std::uint8_t> Template(bool withFont = true) {
  Bytes t;
  t.U32(0x80C80080 | (withFont ? dtl::kDsSetFont : 0)).U32(0).U16(3).U16(0).U16(0).U16(126).U16(119);
  t.U16(0).U16(0).Text(u"FirmLoader");
  if (withFont) t.U16(8).Text(u"System");
  t.Item(kEditStyle, 1000).Ordinal(0x0081).U16(0).U16(0);
  t.Item(kLabelStyle, 1002).Text(u"Static").Text(u"New image information").U16(2).U16(0xABCD);
  t.Item(0x50000003, 0xFFFF).Ordinal(0x0082).Ordinal(102).U16(0);
  return t.b;
}

// The style of the control that starts at a known offset: found by its id's bytes.
std::uint32_t StyleOf(const std::vector<std::uint8_t>& bytes, std::uint16_t id) {
  for (std::size_t at = 0; at + dtl::kItemHeaderSize <= bytes.size(); at += 4) {
    if (common::ReadLe16(bytes, at + dtl::kItemId) == id && at >= dtl::kHeaderSize) {
      return common::ReadLe32(bytes, at).value_or(0);
    }
  }
  return 0;
}

TEST(AddControlStyle, ChangesOnlyTheNamedControlsStyle) {
  struct Case {
    const char* what;
    bool withFont;
    std::uint16_t id;
    std::uint32_t expectedStyle;
  };
  const Case cases[] = {
      {"first control", true, 1000, kEditStyle | 0x40},
      {"a control behind texts and creation data", true, 1002, kLabelStyle | 0x40},
      {"template without font", false, 1002, kLabelStyle | 0x40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> original = Template(c.withFont);
    std::vector<std::uint8_t> changed = original;
    ASSERT_TRUE(AddControlStyle(changed, c.id, 0x40));
    EXPECT_EQ(StyleOf(changed, c.id), c.expectedStyle);
    // Nothing but the four style bytes differs.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < original.size(); ++i) differing += original[i] != changed[i] ? 1 : 0;
    EXPECT_EQ(differing, 1u);
    EXPECT_EQ(changed.size(), original.size());
  }
}

TEST(AddControlStyle, RefusesWhatItCannotReadAndChangesNothing) {
  const std::vector<std::uint8_t> full = Template();
  {
    std::vector<std::uint8_t> bytes = full;
    EXPECT_FALSE(AddControlStyle(bytes, 4711, 0x40));
    EXPECT_EQ(bytes, full);
  }
  {
    std::vector<std::uint8_t> bytes = full;
    bytes[0] = 1;  // version 1 and signature 0xFFFF: the extended form
    bytes[1] = 0;
    bytes[2] = 0xFF;
    bytes[3] = 0xFF;
    const std::vector<std::uint8_t> extended = bytes;
    EXPECT_FALSE(AddControlStyle(bytes, 1000, 0x40));
    EXPECT_EQ(bytes, extended);
  }
  // Every truncation before the icon's end loses a control that the search of 0xFFFF (or
  // the count) needs: the search for the last control fails without reading past the end.
  for (std::size_t length = 0; length < full.size(); ++length) {
    SCOPED_TRACE(length);
    std::vector<std::uint8_t> bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
    const std::vector<std::uint8_t> cut = bytes;
    EXPECT_FALSE(AddControlStyle(bytes, 0xFFFF, 0x40));
    EXPECT_EQ(bytes, cut);
  }
}

}  // namespace
}  // namespace firmloader
