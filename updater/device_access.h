// FirmLoader's device requests: mapping the shared-arguments region, reading
// the running firmware's information from "MIS1:", and the reboot request.
#pragma once

#include <optional>

#include "fwimage/image_info_block.h"
#include "platform/device/debug_output.h"
#include "platform/device/device_services.h"
#include "updater/platform_shared_args.h"

namespace firmloader {

// The device services with the one module-level item of this layer: the
// cached pointer to the mapped region, null until a mapping succeeded and
// never unmapped.
class DeviceAccess {
 public:
  DeviceAccess(platform::DeviceServices& services, platform::DebugOutput& debug) : services_(services), debug_(debug) {}
  DeviceAccess(const DeviceAccess&) = delete;
  DeviceAccess& operator=(const DeviceAccess&) = delete;

  // The mapped region: the cached one, else maps it (uncached) and caches it;
  // null (with a debug line) when the mapping fails, and the next call tries again.
  PlatformSharedArgs* BspArgs_Init();

  // Fills currentImageInfo with the driver's 880-byte answer; on failure logs
  // one line and leaves the block as it was.
  void ReadCurrentImageInfo(ImageInfoBlock& currentImageInfo);

  // Issues IOCTL_HAL_PRE_REBOOT with the value 1, then asks the power manager
  // for a forced reboot; the results are not used.
  void RebootForUpdate();

 private:
  platform::DeviceServices& services_;
  platform::DebugOutput& debug_;
  std::optional<PlatformSharedArgs> sharedArgs_;
};

}  // namespace firmloader
