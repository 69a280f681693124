/*
 * Builds a simulated device in a folder for the UI tests and reads its files back. BuildDevice
 * first empties the folder, then writes the shared-args region file from InitialRegion and an
 * image info block built from RunningFirmware, each only when the DeviceSpec asks for it. It then
 * creates the storage card and root folders and writes one full package per card name. ReadBytes
 * and ReadText let the tests compare what the program left behind.
 */
#include "tests/ui_firmloader/device_builder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/simulated/device_services_simulated.h"
#include "testing/test_support.h"
#include "updater/platform_shared_args.h"

namespace ui_firmloader {
namespace fs = std::filesystem;
namespace layout = firmloader::shared_args_layout;

namespace {

// Stores value little-endian, so 0x00010001 becomes bytes 01 00 01 00; at() throws if offset + 4
// runs past the region.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  // Closing before the check makes a failed final flush throw as well.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Only the part type is set; every other recipe field keeps its default.
fwtool::FileImage Part(fwtool::ImageType type) {
  fwtool::ImageRecipe recipe;
  recipe.type = type;
  return fwtool::BuildImage(recipe);
}

}  // namespace

// All three parts get the same minor "04", suffix "B1" and date 2013-11-02.
fwtool::BlockFields RunningFirmware() {
  fwtool::BlockFields fields;
  fields.osMinor = fields.ebootMinor = fields.sbootMinor = "04";
  fields.osSuffix = fields.ebootSuffix = fields.sbootSuffix = "B1";
  fields.osYear = fields.ebootYear = fields.sbootYear = 2013;
  fields.osMonth = fields.ebootMonth = fields.sbootMonth = 11;
  fields.osDay = fields.ebootDay = fields.sbootDay = 2;
  return fields;
}

std::vector<std::uint8_t> InitialRegion() {
  // Seed 17 fixes the pattern, so every built region starts byte-identical.
  const std::string pattern = testing_support::PatternBytes(firmloader::kPlatformSharedArgsSize, 17);
  std::vector<std::uint8_t> region(pattern.begin(), pattern.end());
  PutU32(region, layout::kNewLcdPanel, 0);
  PutU32(region, layout::kUpdateFlags, kInitialUpdateFlags);
  return region;
}

void BuildDevice(const fs::path& folder, const DeviceSpec& recipe) {
  // An empty drive root lists nothing, not even "." and "..", which the library reports as an error.
  std::error_code listError;
  // The non-throwing constructor lets a listing error pass when the folder is still a directory;
  // any other error throws.
  fs::directory_iterator entries(folder, listError);
  if (listError && !fs::is_directory(folder)) throw fs::filesystem_error("no device folder", folder, listError);
  if (!listError) {
    for (const auto& entry : entries) fs::remove_all(entry.path());
  }
  if (recipe.sharedArgs) WriteBytes(folder / platform::kSimSharedArgsFile, InitialRegion());
  if (recipe.mis1) {
    const firmloader::ImageInfoBlock block = fwtool::BuildBlock(RunningFirmware());
    WriteBytes(folder / platform::kSimMis1File, std::vector<std::uint8_t>(block.bytes.begin(), block.bytes.end()));
  }
  fs::create_directory(folder / platform::kSimStorageCardFolder);
  fs::create_directory(folder / platform::kSimRootFolder);
  // Every card name gets a package with default sboot, eboot and nk parts.
  for (const std::string& name : recipe.cardPackages) {
    fwtool::PackageRecipe package;
    package.sboot = Part(fwtool::ImageType::sboot);
    package.eboot = Part(fwtool::ImageType::eboot);
    package.nk = Part(fwtool::ImageType::nk);
    fwtool::WriteFile(folder / platform::kSimStorageCardFolder / name, fwtool::BuildPackage(package));
  }
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  // A missing file leaves the stream failed, so both iterators compare equal and the result is
  // empty.
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace ui_firmloader
