// The one builder of simulated devices for tests, native and under Wine: a
// device folder with the shared-arguments file, the "MIS1:" answer, the
// storage card and root folders holding image files and packages built by the
// fwimage builder, and power.log; and the one "running firmware" fixture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fwimage/builder.h"
#include "testing/test_support.h"

namespace updater_testing {

// What power.log holds after one reboot request.
inline constexpr const char* kRebootPowerLog =
    "KernelIoControl IOCTL_HAL_PRE_REBOOT 1\n"
    "SetSystemPowerState reboot 0x00800000 0x00001000\n";

// updateFlags of the region a test device starts with.
inline constexpr std::uint32_t kInitialUpdateFlags = 0x00010001u;

// The firmware the test devices run (11.04 B1 of 2 Nov 2013): older than the packages' 11.05 C2.
fwtool::BlockFields RunningFirmware();

// The region a test device starts with: 1776 pattern bytes, newLcdPanel 0, updateFlags 0x00010001.
std::vector<std::uint8_t> InitialRegion();

// An image of type carrying block, accepted by FirmLoader unless the block says otherwise.
fwtool::ImageRecipe Image(fwtool::ImageType type, const fwtool::BlockFields& block = {});

// A package with all three parts, each carrying the given block.
fwtool::PackageRecipe FullPackage(const fwtool::BlockFields& block = {});

class TestDevice {
 public:
  // A device in a fresh temporary folder (removed at the end): shared_args.bin holding
  // InitialRegion(), empty storage_card/ and root/ folders, no mis1.bin.
  TestDevice();
  // The same device in folder, which must exist and is emptied first, read-only files
  // included (a drive's root under Wine).
  explicit TestDevice(const std::filesystem::path& folder);

  const std::string& path() const { return path_; }
  std::string Join(const std::string& name) const;
  // The folders that stand for "\Storage Card\" and "\".
  std::string CardFolder() const;
  std::string RootFolder() const;

  // The shared_args.bin bytes (empty when it does not exist); replaces them (any length, for
  // broken devices); removes the file.
  std::vector<std::uint8_t> SharedArgs() const;
  void WriteSharedArgs(const std::vector<std::uint8_t>& bytes) const;
  void RemoveSharedArgs() const;
  // Writes bytes at offset of shared_args.bin in place, as another party writes the region
  // while a run has it mapped (the file keeps its length).
  void PatchSharedArgs(std::size_t offset, const std::vector<std::uint8_t>& bytes) const;
  // Sets newLcdPanel (offset 1472) in shared_args.bin.
  void SetNewLcdPanel(std::uint32_t value) const;
  // Writes mis1.bin as the block of these fields.
  void WriteMis1(const fwtool::BlockFields& fields = RunningFirmware()) const;

  // Writes a package or an image file onto the storage card or into the root.
  void AddPackageToCard(const std::string& name, const fwtool::PackageRecipe& recipe = FullPackage()) const;
  void AddPackageToRoot(const std::string& name, const fwtool::PackageRecipe& recipe = FullPackage()) const;
  void AddImageToCard(const std::string& name, const fwtool::ImageRecipe& recipe) const;
  // Writes any built file onto the card or into the root.
  void WriteToCard(const std::string& name, const fwtool::FileImage& file) const;
  void WriteToRoot(const std::string& name, const fwtool::FileImage& file) const;
  // Writes the card's packages of a failed combination: "A.PFU" comes first and fails on
  // its NK part, leaving its EBOOT block for the revision gate; "a.pfu" counts, holding
  // only SBOOT and NK. A quiet run naming "a.pfu" ends in ERR_FILE_COMBINATION.
  void AddPackagesFailingTheCombination() const;

  // The text of power.log ("" when it does not exist); replaces it.
  std::string PowerLog() const;
  void WritePowerLog(const std::string& text) const;

 private:
  void Populate() const;

  std::optional<testing_support::TempDir> temp_;
  std::string path_;
};

}  // namespace updater_testing
