// How the device compares file and driver names: '*' and '?' patterns and
// ASCII letters without regard to case.
#pragma once

#include <string_view>

namespace platform {

// True when name matches pattern under the device's rules ('*', '?', ASCII case-insensitive).
bool DeviceNameMatches(std::u16string_view pattern, std::u16string_view name);

// True when a and b are the same name under the device's rules (ASCII case-insensitive).
bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);

}  // namespace platform
