#include "firmloader_win32/dialog_template.h"

#include <optional>

#include "common/le_bytes.h"

namespace firmloader {
namespace {

namespace dtl = dialog_template_layout;

class TemplateReader {
 public:
  explicit TemplateReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  std::optional<std::uint16_t> U16(std::size_t at) const { return common::ReadLe16(bytes_, at); }
  std::optional<std::uint32_t> U32(std::size_t at) const { return common::ReadLe32(bytes_, at); }
  // The position after a NUL-terminated UTF-16 text at `at`.
  std::optional<std::size_t> SkipText(std::size_t at) const {
    for (;;) {
      const auto c = U16(at);
      if (!c) return std::nullopt;
      at += 2;
      if (*c == 0) return at;
    }
  }
  // The position after an ordinal (0xFFFF and a number) or a text at `at`.
  std::optional<std::size_t> SkipNameOrOrdinal(std::size_t at) const {
    const auto first = U16(at);
    if (!first) return std::nullopt;
    if (*first == 0xFFFF) return U16(at + 2) ? std::optional<std::size_t>(at + 4) : std::nullopt;
    return SkipText(at);
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

std::size_t AlignTo4(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

}  // namespace

bool AddControlStyle(std::vector<std::uint8_t>& dialogTemplate, std::uint16_t controlId, std::uint32_t bits) {
  const TemplateReader r(dialogTemplate);
  const auto style = r.U32(dtl::kStyle);
  const auto count = r.U16(dtl::kItemCount);
  if (!style || !count || dialogTemplate.size() < dtl::kHeaderSize) return false;
  if (r.U16(2) == dtl::kExtendedSignature && r.U16(0) == 1) return false;  // the extended form

  // Menu, class, caption and, with DS_SETFONT, point size and face.
  std::optional<std::size_t> at = dtl::kHeaderSize;
  at = r.SkipNameOrOrdinal(*at);
  if (at) at = r.SkipNameOrOrdinal(*at);
  if (at) at = r.SkipText(*at);
  if (at && (*style & dtl::kDsSetFont) != 0) at = r.U16(*at) ? r.SkipText(*at + 2) : std::nullopt;

  // Find the control, checking every control before it.
  for (std::uint16_t i = 0; at && i < *count; ++i) {
    const std::size_t item = AlignTo4(*at);
    const auto id = r.U16(item + dtl::kItemId);
    if (!id) return false;
    std::optional<std::size_t> next = r.SkipNameOrOrdinal(item + dtl::kItemHeaderSize);  // class
    if (next) next = r.SkipNameOrOrdinal(*next);                                         // text
    const auto extra = next ? r.U16(*next) : std::nullopt;                               // creation data
    if (!extra || dialogTemplate.size() - (*next + 2) < *extra) return false;
    if (*id == controlId) {
      const std::uint32_t changed = *r.U32(item + dtl::kItemStyle) | bits;
      return common::WriteLe32(dialogTemplate, item + dtl::kItemStyle, changed);
    }
    at = *next + 2 + *extra;
  }
  return false;
}

}  // namespace firmloader
