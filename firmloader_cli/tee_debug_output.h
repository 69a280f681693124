// A debug output that passes each line on to another output and keeps it.
#pragma once

#include <string>
#include <vector>

#include "platform/device/debug_output.h"

namespace firmloader {

class TeeDebugOutput : public platform::DebugOutput {
 public:
  explicit TeeDebugOutput(platform::DebugOutput& next) : next_(next) {}
  void Write(std::u16string_view line) override {
    lines.emplace_back(line);
    next_.Write(line);
  }
  // Every line written, in order.
  std::vector<std::u16string> lines;

 private:
  platform::DebugOutput& next_;
};

}  // namespace firmloader
