// The simulated device's requests that are the same on every host: the kernel
// and power-manager requests, which only append their line to power.log.
#include "platform/simulated/device_services_simulated.h"

#include "platform/simulated/device_services_simulated_text.h"

namespace platform {

bool SimulatedDeviceServices::KernelIoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* /*out*/,
                                              std::uint32_t /*outSize*/) {
  bool understood = false;
  const std::string line = simulated::KernelIoControlLogLine(code, in, inSize, understood);
  if (!AppendPowerLog(line)) return false;
  if (!understood) {
    lastError_ = simulated::kErrorNotSupported;  // recorded, but not understood
    return false;
  }
  return true;
}

std::uint32_t SimulatedDeviceServices::SetSystemPowerState(std::u16string_view stateName, std::uint32_t stateFlags,
                                                           std::uint32_t options) {
  if (!AppendPowerLog(simulated::PowerStateLogLine(stateName, stateFlags, options))) return lastError_;
  return 0;
}

}  // namespace platform
