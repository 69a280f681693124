// A debug output that keeps each line and passes it on, as UTF-8, to a writer.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "common/control_bytes.h"
#include "platform/device/debug_output.h"

namespace firmloader {

class TeeDebugOutput : public platform::DebugOutput {
 public:
  // Each line goes to write, with its control bytes escaped when escapeControls is set (a terminal).
  TeeDebugOutput(std::function<void(std::string_view)> write, bool escapeControls)
      : write_(std::move(write)), escapeControls_(escapeControls) {}
  void Write(std::u16string_view line) override {
    const std::string text = platform::ToUtf8(line);
    log += text;
    if (escapeControls_) {
      write_(common::EscapeControlBytes(text, common::LineEnds::kKept));
    } else {
      write_(text);
    }
  }
  // Every line written, in order, one after the other, in UTF-8 as written.
  std::string log;

 private:
  std::function<void(std::string_view)> write_;
  bool escapeControls_;
};

}  // namespace firmloader
