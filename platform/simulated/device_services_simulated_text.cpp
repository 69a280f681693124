/*
 * Turns simulated device requests into text: wide names are narrowed to ASCII, the driver name is
 * compared without regard to case, and each KernelIoControl or SetSystemPowerState request becomes
 * one log line, with its codes formatted by common::Hex32.
 */
#include "platform/simulated/device_services_simulated_text.h"

#include <span>

#include "common/le_bytes.h"
#include "common/text_format.h"
#include "platform/device/device_name_match.h"
#include "platform/device/device_services.h"

namespace platform::simulated {

std::string NarrowText(std::u16string_view text) {
  std::string out;
  // Each UTF-16 unit is handled on its own, so a surrogate pair becomes two '?' characters; for
  // example u"Ä1" gives "?1".
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

bool IsMis1DeviceName(std::u16string_view name) { return EqualsIgnoreAsciiCase(name, kMis1DeviceName); }

std::string KernelIoControlLogLine(std::uint32_t code, const void* in, std::uint32_t inSize, bool& understood) {
  // Only the pre-reboot code with a non-null, exactly 4-byte input is decoded. Any other code, or
  // this code with a wrong size or a null input, falls to the generic line below with understood
  // set to false.
  understood = code == kIoctlHalPreReboot && in != nullptr && inSize == 4;
  if (understood) {
    // The input is a 32-bit value in the device's (little-endian) byte order.
    const std::uint32_t value = common::Le32(std::span<const std::uint8_t, 4>(static_cast<const std::uint8_t*>(in), 4));
    return "KernelIoControl IOCTL_HAL_PRE_REBOOT " + std::to_string(value);
  }
  // The input bytes are not read here; for example an unknown code with inSize 8 logs Hex32 of the
  // code followed by "8".
  return "KernelIoControl " + common::Hex32(code) + " " + std::to_string(inSize);
}

std::string PowerStateLogLine(std::u16string_view stateName, std::uint32_t stateFlags, std::uint32_t options) {
  return "SetSystemPowerState " + NarrowText(stateName) + " " + common::Hex32(stateFlags) + " " +
         common::Hex32(options);
}

}  // namespace platform::simulated
