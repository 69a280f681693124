// A simulated TZ480 in a folder, for running FirmLoader off the device:
//   shared_args.bin  the shared-arguments region at physical 0x80100000,
//                    mapped so that writes land in the file;
//   mis1.bin         the answer of the "MIS1:" system-information driver;
//   power.log        one line per kernel or power-manager request;
//   storage_card/    the storage card, root/ the file-system root (used by
//                    the device file system, not by these services).
#pragma once

#include <memory>
#include <string>

#include "platform/device/device_services.h"

namespace platform {

// File and folder names of a simulated device folder.
inline constexpr const char* kSimSharedArgsFile = "shared_args.bin";
inline constexpr const char* kSimMis1File = "mis1.bin";
inline constexpr const char* kSimPowerLogFile = "power.log";
inline constexpr const char* kSimStorageCardFolder = "storage_card";
inline constexpr const char* kSimRootFolder = "root";

// The one physical window the simulated device has: the shared-arguments region.
inline constexpr std::uint64_t kSimSharedArgsPhysicalAddress = 0x80100000u;

// Device services answered from a simulated device folder.
//  - MmMapIoSpace maps shared_args.bin when asked for kSimSharedArgsPhysicalAddress
//    with exactly the file's length; a missing or wrongly sized file, or any
//    other address, fails (nullptr). Mappings stay until the object is destroyed.
//  - CreateDeviceFile(u"MIS1:") opens mis1.bin; a missing file fails with the
//    system's error number as the last error (2 when it does not exist).
//  - DeviceIoControl(kIoctlMisSysinfoRequest) answers the file's bytes when the
//    output buffer has exactly the file's length.
//  - KernelIoControl and SetSystemPowerState append one line each to power.log:
//    "KernelIoControl IOCTL_HAL_PRE_REBOOT 1" and
//    "SetSystemPowerState reboot 0x00800000 0x00001000".
class SimulatedDeviceServices : public DeviceServices {
 public:
  // Uses the device folder `folder` (which need not exist: then everything fails).
  explicit SimulatedDeviceServices(const std::string& folder);
  ~SimulatedDeviceServices() override;
  SimulatedDeviceServices(const SimulatedDeviceServices&) = delete;
  SimulatedDeviceServices& operator=(const SimulatedDeviceServices&) = delete;

  void* MmMapIoSpace(std::uint64_t physicalAddress, std::uint32_t size, bool cacheEnable) override;
  DeviceHandle CreateDeviceFile(std::u16string_view name, std::uint32_t access, std::uint32_t shareMode,
                                std::uint32_t creation) override;
  bool DeviceIoControl(DeviceHandle handle, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                       std::uint32_t outSize) override;
  void CloseHandle(DeviceHandle handle) override;
  bool KernelIoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                       std::uint32_t outSize) override;
  std::uint32_t SetSystemPowerState(std::u16string_view stateName, std::uint32_t stateFlags,
                                    std::uint32_t options) override;
  std::uint32_t GetLastError() const override { return lastError_; }

 private:
  // Each host's part (device_services_posix.cpp, device_services_win32.cpp): the folder,
  // the mapped regions, the open "MIS1:" files; every failure there sets lastError_.
  struct Impl;
  // Appends one line and "\n" to power.log; false (with the last error) when it cannot.
  // Each host's own; the requests that log through it are shared by both.
  bool AppendPowerLog(const std::string& line);

  std::uint32_t lastError_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
