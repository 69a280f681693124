// The devices the FirmLoader.exe scenarios run on, described in a few words and
// built by the tests' one simulated-device builder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testing/test_device.h"

namespace ui_firmloader {

struct DevicePlan {
  bool sharedArgs = true;                 // false: no shared_args.bin, so the region cannot be mapped
  bool mis1 = true;                       // false: no "MIS1:" answer
  std::vector<std::string> cardPackages;  // full packages (all three parts) on the card, by name
};

// Empties folder (which must exist) and builds the device of plan in it.
inline std::unique_ptr<updater_testing::TestDevice> BuildDevice(const std::filesystem::path& folder,
                                                                const DevicePlan& plan) {
  auto device = std::make_unique<updater_testing::TestDevice>(folder);
  if (!plan.sharedArgs) device->RemoveSharedArgs();
  if (plan.mis1) device->WriteMis1(updater_testing::RunningFirmware());
  for (const std::string& name : plan.cardPackages) device->AddPackageToCard(name);
  return device;
}

}  // namespace ui_firmloader
