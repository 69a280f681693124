/*
 * Builds the text the simulated device services need: it matches the "MIS1:" device name
 * regardless of ASCII case, and formats the power.log lines for kernel I/O controls and
 * power-state requests. Each log line is written by snprintf into a fixed stack buffer and
 * returned as a std::string.
 */
#include "platform/device_services_simulated_text.h"

#include <cstdio>

#include "platform/device_services.h"

namespace platform::simulated {
namespace {

constexpr std::u16string_view kMis1DeviceName = u"MIS1:";

// Only ASCII lower-case letters are folded, so "mis1:" matches, while any non-ASCII code unit must
// be equal to match.
char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// A printable 8-bit form of a state name (only ASCII is expected).
std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

bool IsMis1DeviceName(std::u16string_view name) {
  // The length check comes first so that the loop below indexes both views within range.
  if (name.size() != kMis1DeviceName.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (FoldAscii(name[i]) != FoldAscii(kMis1DeviceName[i])) return false;
  }
  return true;
}

std::string KernelIoControlLogLine(std::uint32_t code, const void* in, std::uint32_t inSize, bool& understood) {
  char line[96];
  // Only the pre-reboot code with a non-null 4-byte input is decoded; otherwise the line shows the
  // code in hex and the input size, and understood stays false for the caller.
  understood = code == kIoctlHalPreReboot && in != nullptr && inSize == 4;
  if (understood) {
    // The input is a 32-bit value in the device's (little-endian) byte order.
    const auto* b = static_cast<const unsigned char*>(in);
    // For example, bytes 01 00 00 00 give 1 and 00 01 00 00 give 256.
    const std::uint32_t value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    std::snprintf(line, sizeof line, "KernelIoControl IOCTL_HAL_PRE_REBOOT %u", static_cast<unsigned>(value));
  } else {
    std::snprintf(line, sizeof line, "KernelIoControl 0x%08X %u", static_cast<unsigned>(code),
                  static_cast<unsigned>(inSize));
  }
  return line;
}

std::string PowerStateLogLine(std::u16string_view stateName, std::uint32_t stateFlags, std::uint32_t options) {
  char flags[48];
  std::snprintf(flags, sizeof flags, " 0x%08X 0x%08X", static_cast<unsigned>(stateFlags),
                static_cast<unsigned>(options));
  // For example, state u"reboot" with flags 0x10 and options 0 gives "SetSystemPowerState reboot
  // 0x00000010 0x00000000".
  return "SetSystemPowerState " + Narrow(stateName) + flags;
}

}  // namespace platform::simulated
