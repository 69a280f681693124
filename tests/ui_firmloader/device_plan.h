// The devices the FirmLoader.exe scenarios run on, described in a few words and
// built by the tests' one simulated-device builder.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/simulated/device_services_simulated.h"
#include "testing/test_device.h"
#include "testing/test_support.h"

namespace ui_firmloader {

struct DevicePlan {
  bool sharedArgs = true;                   // false: no shared_args.bin, so the region cannot be mapped
  bool mis1 = true;                         // false: no "MIS1:" answer
  std::vector<std::string> cardPackages{};  // full packages (all three parts) on the card, by name
  bool readOnlyRegion = false;              // shared_args.bin read-only
  std::string powerLog{};                   // power.log's text ("": none)
  // trusted_keys/ files (name, content): with one, the device requires signatures.
  std::vector<std::pair<std::string, std::string>> trustedKeys{};
  // Further files on the card (name, bytes), written after the packages: signatures, changed packages.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cardFiles{};
};

// Empties folder (which must exist) and builds the device of plan in it.
inline std::unique_ptr<updater_testing::TestDevice> BuildDevice(const std::filesystem::path& folder,
                                                                const DevicePlan& plan) {
  auto device = std::make_unique<updater_testing::TestDevice>(folder);
  if (!plan.sharedArgs) device->RemoveSharedArgs();
  if (plan.mis1) device->WriteMis1(updater_testing::RunningFirmware());
  for (const std::string& name : plan.cardPackages) device->AddPackageToCard(name);
  if (plan.readOnlyRegion) testing_support::MakeReadOnly(device->Join(platform::kSimSharedArgsFile));
  if (!plan.powerLog.empty()) device->WritePowerLog(plan.powerLog);
  for (const auto& [name, text] : plan.trustedKeys) {
    const std::filesystem::path keys = std::filesystem::path(device->Join(platform::kSimTrustedKeysFolder));
    std::filesystem::create_directories(keys);
    std::ofstream(keys / name, std::ios::binary) << text;
  }
  for (const auto& [name, bytes] : plan.cardFiles) {
    device->WriteToCard(name, fwtool::FileImage{bytes.size(), {{0, bytes}}});
  }
  return device;
}

}  // namespace ui_firmloader
