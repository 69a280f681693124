// A simulated device in a temporary folder, for the updater's tests: the
// shared-arguments file, the "MIS1:" answer, the storage card and root folders
// with image files and packages built by the fwimage builder, and power.log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fwimage/builder.h"
#include "platform/device/device_file_system_posix.h"
#include "testing/test_support.h"

namespace updater_testing {

// An image of type carrying block, accepted by FirmLoader unless the block says otherwise.
fwtool::ImageRecipe Image(fwtool::ImageType type, const fwtool::BlockFields& block = {});

// A package with all three parts, each carrying the given block.
fwtool::PackageRecipe FullPackage(const fwtool::BlockFields& block = {});

class TestDevice {
 public:
  // A device folder with a shared_args.bin of 1776 pattern bytes (newLcdPanel 0,
  // updateFlags 0x00010001), empty storage_card/ and root/ folders, no mis1.bin.
  TestDevice();

  const std::string& path() const { return dir_.path(); }
  std::string Join(const std::string& name) const { return dir_.Join(name); }
  // The device's file system: storage_card/ is "\Storage Card\", root/ is "\".
  platform::PosixDeviceFileSystem Files() const;

  // The shared_args.bin bytes; replaces them (any length, for broken devices).
  std::vector<std::uint8_t> SharedArgs() const;
  void WriteSharedArgs(const std::vector<std::uint8_t>& bytes) const;
  // Sets newLcdPanel (offset 1472) in shared_args.bin.
  void SetNewLcdPanel(std::uint32_t value) const;
  // Writes mis1.bin as the block of these fields.
  void WriteMis1(const fwtool::BlockFields& fields) const;

  // Writes a package or an image file onto the storage card or into the root.
  void AddPackageToCard(const std::string& name, const fwtool::PackageRecipe& recipe = FullPackage()) const;
  void AddPackageToRoot(const std::string& name, const fwtool::PackageRecipe& recipe = FullPackage()) const;
  void AddImageToCard(const std::string& name, const fwtool::ImageRecipe& recipe) const;
  // Writes the card's packages of a failed combination: "A.PFU" comes first and fails on
  // its NK part, leaving its EBOOT block for the revision gate; "a.pfu" counts, holding
  // only SBOOT and NK. A quiet run naming "a.pfu" ends in ERR_FILE_COMBINATION.
  void AddPackagesFailingTheCombination() const;

  // The text of power.log ("" when it does not exist).
  std::string PowerLog() const;

 private:
  testing_support::TempDir dir_;
};

}  // namespace updater_testing
