// Mapping of the shared-arguments region and the device requests.
#include "updater/device_access.h"

#include <array>

#include "fwimage/wide_text.h"

namespace firmloader {

// Returns the cached view when an earlier call mapped the region, so the region is mapped at most
// once per DeviceAccess; a failed mapping caches nothing, which lets the next call try again.
PlatformSharedArgs* DeviceAccess::BspArgs_Init() {
  if (sharedArgs_) return &*sharedArgs_;

  platform::SharedRegion* mapped =
      services_.MmMapIoSpace(PLAT_SHARE_ARGS_PA_START, kPlatformSharedArgsSize, /*cacheEnable=*/false);
  if (mapped == nullptr) {
    // The mapping routine's error form: an empty text, the function, the line.
    debug_.Write(WideFormat(u"%s %s()|%d|ERROR|", {u"", u"BspArgs_Init", std::int32_t{__LINE__}}) +
                 u"Failed to MmMapIoSpace(PLAT_SHARE_ARGS_PA_START)\r\n");
    return nullptr;
  }
  // The view is built only after the null check, so sharedArgs_ never holds a view over a failed
  // mapping.
  sharedArgs_.emplace(*mapped);
  return &*sharedArgs_;
}

void DeviceAccess::ReadCurrentImageInfo(ImageInfoBlock& currentImageInfo) {
  const platform::DeviceHandle handle = services_.CreateDeviceFile(
      platform::kMis1DeviceName, platform::kGenericReadWrite, platform::kShareReadWrite, platform::kOpenExisting);
  // Both the invalid and the null handle count as a failed open; currentImageInfo is then left
  // untouched and there is no handle to close.
  if (handle == platform::kInvalidDeviceHandle || handle == platform::kNullDeviceHandle) {
    debug_.Write(WideFormat(u"[FirmLoader] |%d| CreateFile('MIS1:') Failed!(errno=%d)\r\n",
                            {std::int32_t{__LINE__}, services_.GetLastError()}));
    return;
  }
  // The request has no input; the answer goes straight into the block's bytes, and the block's own
  // size sets the output length.
  if (!services_.DeviceIoControl(handle, platform::kIoctlMisSysinfoRequest, nullptr, 0, currentImageInfo.bytes.data(),
                                 static_cast<std::uint32_t>(currentImageInfo.bytes.size()))) {
    debug_.Write(WideFormat(u"[FirmLoader] |%d| DeviceIoControl(IOCTL_MIS_SYSINFO_REQUEST) Failed!(errno=%d)\r\n",
                            {std::int32_t{__LINE__}, services_.GetLastError()}));
  }
  // Reached whether or not the request succeeded, so an opened driver is closed either way.
  services_.CloseHandle(handle);
}

void DeviceAccess::RebootForUpdate() {
  // The request's input is the 32-bit value 1, in the device's (little-endian) byte order.
  const std::array<std::uint8_t, 4> preRebootValue = {1, 0, 0, 0};
  services_.KernelIoControl(platform::kIoctlHalPreReboot, preRebootValue.data(),
                            static_cast<std::uint32_t>(preRebootValue.size()), nullptr, 0);
  // Neither call's result is checked, so the reboot is requested even when the pre-reboot request
  // failed.
  services_.SetSystemPowerState(u"reboot", platform::kPowerStateReset, platform::kPowerForce);
}

}  // namespace firmloader
