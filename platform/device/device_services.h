// FirmLoader's calls into the device platform: the physical-memory mapping of
// the device-driver kit, the stream driver "MIS1:", the kernel I/O control and
// the power manager. One interface, so the updater runs on a real device, on a
// simulated device folder, or against a recording fake.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/device/shared_region.h"

namespace platform {

// A handle returned by DeviceServices::CreateDeviceFile.
using DeviceHandle = std::uintptr_t;

// The failure values a CreateFile may return: the platform's invalid handle,
// and a null handle (both are tested by the callers).
inline constexpr DeviceHandle kInvalidDeviceHandle = ~DeviceHandle{0};
inline constexpr DeviceHandle kNullDeviceHandle = 0;

// Access, sharing and creation values of CreateFile as the callers pass them.
inline constexpr std::uint32_t kGenericReadWrite = 0xC0000000u;
inline constexpr std::uint32_t kShareReadWrite = 3u;
inline constexpr std::uint32_t kOpenExisting = 3u;

// The system-information driver's name.
inline constexpr std::u16string_view kMis1DeviceName = u"MIS1:";

// The device requests FirmLoader issues.
inline constexpr std::uint32_t kIoctlMisSysinfoRequest = 0xFFFF20B0u;
// Device type 0x101, function 4012, buffered, any access.
inline constexpr std::uint32_t kIoctlHalPreReboot = (0x101u << 16) | (4012u << 2);
static_assert(kIoctlHalPreReboot == 0x01013EB0u);

// Power-manager state flag and option of the reboot request.
inline constexpr std::uint32_t kPowerStateReset = 0x00800000u;
inline constexpr std::uint32_t kPowerForce = 0x00001000u;

class DeviceServices {
 public:
  virtual ~DeviceServices() = default;

  // Maps `size` bytes of physical memory; the region through which they are read and written
  // directly (owned by the services, valid while they live), or nullptr.
  virtual SharedRegion* MmMapIoSpace(std::uint64_t physicalAddress, std::uint32_t size, bool cacheEnable) = 0;

  // CreateFile on a stream driver by name (such as u"MIS1:"); kInvalidDeviceHandle or kNullDeviceHandle on failure.
  virtual DeviceHandle CreateDeviceFile(std::u16string_view name, std::uint32_t access, std::uint32_t shareMode,
                                        std::uint32_t creation) = 0;

  // Sends one request to an opened driver; false on failure (see GetLastError).
  virtual bool DeviceIoControl(DeviceHandle handle, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                               std::uint32_t outSize) = 0;

  // Closes a handle returned by CreateDeviceFile.
  virtual void CloseHandle(DeviceHandle handle) = 0;

  // Sends a request to the kernel; false on failure.
  virtual bool KernelIoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                               std::uint32_t outSize) = 0;

  // Asks the power manager for a system power state; 0 on success, an error code otherwise.
  virtual std::uint32_t SetSystemPowerState(std::u16string_view stateName, std::uint32_t stateFlags,
                                            std::uint32_t options) = 0;

  // The error code of the last failed call of this interface.
  virtual std::uint32_t GetLastError() const = 0;
};

}  // namespace platform
