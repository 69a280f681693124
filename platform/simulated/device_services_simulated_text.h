// What the simulated device's services and the recording fake have in common:
// the driver name they answer, the lines they log for requests, the narrow-text
// form of those lines, and the error codes of failures that have
// no system error behind them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::simulated {

// Error codes of the platform for failures the simulated device reports itself.
inline constexpr std::uint32_t kErrorFileNotFound = 2;
inline constexpr std::uint32_t kErrorInvalidHandle = 6;
inline constexpr std::uint32_t kErrorGenFailure = 31;
inline constexpr std::uint32_t kErrorNotSupported = 50;
inline constexpr std::uint32_t kErrorInvalidParameter = 87;

// A printable 8-bit form of a wide text: ASCII kept, everything else '?'.
std::string NarrowText(std::u16string_view text);

// True when name is the system-information driver "MIS1:" (device names are case-insensitive).
bool IsMis1DeviceName(std::u16string_view name);

// The power.log line (without line end) of a KernelIoControl request; understood is false
// for a request the simulated device does not know, which is logged all the same.
std::string KernelIoControlLogLine(std::uint32_t code, const void* in, std::uint32_t inSize, bool& understood);

// The power.log line (without line end) of a SetSystemPowerState request.
std::string PowerStateLogLine(std::u16string_view stateName, std::uint32_t stateFlags, std::uint32_t options);

}  // namespace platform::simulated
