// A simulated device in a temporary folder.
#include "testing/test_device.h"

#include "platform/simulated/device_services_simulated.h"
#include "updater/platform_shared_args.h"

namespace updater_testing {
namespace {

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

fwtool::ImageRecipe Image(fwtool::ImageType type, const fwtool::BlockFields& block) {
  fwtool::ImageRecipe recipe;
  recipe.type = type;
  recipe.block = block;
  return recipe;
}

fwtool::PackageRecipe FullPackage(const fwtool::BlockFields& block) {
  fwtool::PackageRecipe recipe;
  recipe.sboot = fwtool::BuildImage(Image(fwtool::ImageType::sboot, block));
  recipe.eboot = fwtool::BuildImage(Image(fwtool::ImageType::eboot, block));
  recipe.nk = fwtool::BuildImage(Image(fwtool::ImageType::nk, block));
  return recipe;
}

TestDevice::TestDevice() {
  const std::string pattern = testing_support::PatternBytes(firmloader::kPlatformSharedArgsSize, 17);
  std::vector<std::uint8_t> region(pattern.begin(), pattern.end());
  PutU32(region, firmloader::shared_args_layout::kNewLcdPanel, 0);
  PutU32(region, firmloader::shared_args_layout::kUpdateFlags, 0x00010001u);
  WriteSharedArgs(region);
  dir_.MakeDir(platform::kSimStorageCardFolder);
  dir_.MakeDir(platform::kSimRootFolder);
}

platform::PosixDeviceFileSystem TestDevice::Files() const {
  return platform::PosixDeviceFileSystem(dir_.Join(platform::kSimStorageCardFolder),
                                         dir_.Join(platform::kSimRootFolder));
}

std::vector<std::uint8_t> TestDevice::SharedArgs() const {
  const std::string bytes = dir_.Read(platform::kSimSharedArgsFile);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void TestDevice::WriteSharedArgs(const std::vector<std::uint8_t>& bytes) const {
  dir_.Write(platform::kSimSharedArgsFile, std::string(bytes.begin(), bytes.end()));
}

void TestDevice::SetNewLcdPanel(std::uint32_t value) const {
  auto region = SharedArgs();
  PutU32(region, firmloader::shared_args_layout::kNewLcdPanel, value);
  WriteSharedArgs(region);
}

void TestDevice::WriteMis1(const fwtool::BlockFields& fields) const {
  const firmloader::ImageInfoBlock block = fwtool::BuildBlock(fields);
  dir_.Write(platform::kSimMis1File, std::string(block.bytes.begin(), block.bytes.end()));
}

void TestDevice::AddPackageToCard(const std::string& name, const fwtool::PackageRecipe& recipe) const {
  fwtool::WriteFile(std::filesystem::path(dir_.Join(platform::kSimStorageCardFolder)) / name,
                    fwtool::BuildPackage(recipe));
}

void TestDevice::AddPackageToRoot(const std::string& name, const fwtool::PackageRecipe& recipe) const {
  fwtool::WriteFile(std::filesystem::path(dir_.Join(platform::kSimRootFolder)) / name, fwtool::BuildPackage(recipe));
}

void TestDevice::AddImageToCard(const std::string& name, const fwtool::ImageRecipe& recipe) const {
  fwtool::WriteFile(std::filesystem::path(dir_.Join(platform::kSimStorageCardFolder)) / name,
                    fwtool::BuildImage(recipe));
}

void TestDevice::AddPackagesFailingTheCombination() const {
  fwtool::PackageRecipe broken = FullPackage();
  fwtool::BlockFields foreign;
  foreign.magic = "NOT_OURS";
  broken.nk = fwtool::BuildImage(Image(fwtool::ImageType::nk, foreign));
  AddPackageToCard("A.PFU", broken);
  fwtool::PackageRecipe noEboot = FullPackage();
  noEboot.eboot.reset();
  AddPackageToCard("a.pfu", noEboot);
}

std::string TestDevice::PowerLog() const { return dir_.Read(platform::kSimPowerLogFile); }

}  // namespace updater_testing
