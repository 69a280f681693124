// FirmLoader's debug output: the platform's line-by-line commentary channel.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Receives FirmLoader's debug lines; each line is complete and ends with "\r\n".
class DebugOutput {
 public:
  virtual ~DebugOutput() = default;
  // Writes one line (wide text) unchanged to the output.
  virtual void Write(std::u16string_view line) = 0;
};

// Keeps every line written, in order; for tests and for front ends that show the log later.
class RecordingDebugOutput : public DebugOutput {
 public:
  void Write(std::u16string_view line) override { lines.emplace_back(line); }
  std::vector<std::u16string> lines;
};

#ifdef _WIN32
// Hands each line to OutputDebugStringW.
class Win32DebugOutput : public DebugOutput {
 public:
  void Write(std::u16string_view line) override;
};
#endif

// UTF-8 form of a wide text; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Wide form of a UTF-8 text; false (and output untouched) when text is not valid UTF-8.
bool FromUtf8(std::string_view text, std::u16string& out);

}  // namespace platform
