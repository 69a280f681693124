// Simulated devices for the UI tests: the layout FirmLoader.exe finds on the
// drive it runs on, and the Linux firmloader in a device folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fwimage/builder.h"

namespace ui_firmloader {

// updateFlags of the region a test device starts with.
inline constexpr std::uint32_t kInitialUpdateFlags = 0x00010001u;

// The firmware the test devices run (11.04 B1 of 2 Nov 2013): older than the packages' 11.05 C2.
fwtool::BlockFields RunningFirmware();

// The region a test device starts with: pattern bytes, newLcdPanel 0, updateFlags 0x00010001.
std::vector<std::uint8_t> InitialRegion();

struct DeviceSpec {
  bool sharedArgs = true;                 // false: no shared_args.bin, so the region cannot be mapped
  bool mis1 = true;                       // false: no "MIS1:" answer
  std::vector<std::string> cardPackages;  // full packages (all three parts) on the card, by name
};

// Empties folder (which must exist) and builds the device of recipe in it: shared_args.bin,
// mis1.bin, storage_card\ and root\.
void BuildDevice(const std::filesystem::path& folder, const DeviceSpec& recipe);

// The bytes of a file; empty when it does not exist.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
// The text of a file; "" when it does not exist.
std::string ReadText(const std::filesystem::path& path);

}  // namespace ui_firmloader
