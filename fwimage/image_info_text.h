// The version texts of the confirmation dialog: three lines about the running
// firmware and three about the images found.
#pragma once

#include <array>
#include <string_view>

#include "fwimage/firmloader_state.h"

namespace firmloader {

// Control ids of the two read-only edit boxes.
inline constexpr int kNewInfoBoxId = 1000;
inline constexpr int kCurrentInfoBoxId = 1001;

// Where ShowImageInfo appends its lines: the dialog (EM_REPLACESEL into the box with the
// given control id) or a terminal front end.
class InfoTextSink {
 public:
  virtual ~InfoTextSink() = default;
  // Appends text (one line ending "\r\n") at the end of the box controlId.
  virtual void AppendText(int controlId, std::u16string_view text) = 0;
};

// The six lines of the information text, built from ctx.state: SBOOT, EBOOT, OS current lines
// to box 1001, then SBOOT, EBOOT, OS new lines to box 1000; each is echoed to ctx.debug.
void ShowImageInfo(const FirmLoaderContext& ctx, InfoTextSink& dialog);

// The month names, indexed by month number (0 is empty).
extern const std::array<std::u16string_view, 13> kMonthNames;

}  // namespace firmloader
