// Simulated devices for tests, on std::filesystem so that the native and the
// Windows tests build them alike.
#include "testing/test_device.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/le_bytes.h"
#include "platform/simulated/device_services_simulated.h"
#include "updater/platform_shared_args.h"

namespace updater_testing {
namespace fs = std::filesystem;
namespace layout = firmloader::shared_args_layout;

namespace {

// Replaces the whole file. The stream state is checked after close, so a failed flush also throws.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// fwtool::WriteFile reports failure as a platform::WriteFailure value plus a text; any value but
// none becomes an exception carrying that text.
void WriteImageFile(const fs::path& path, const fwtool::FileImage& file) {
  std::string error;
  if (fwtool::WriteFile(path, file, error) != platform::WriteFailure::none) {
    throw std::runtime_error("cannot write " + path.string() + ": " + error);
  }
}

// A file that cannot be opened reads as no bytes, which SharedArgs and PowerLog rely on for absent
// files.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Throws when common::WriteLe32 refuses the offset, so a test cannot silently write outside the
// region.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  if (!common::WriteLe32(bytes, offset, value)) throw std::out_of_range("word beyond the region");
}

}  // namespace

// OS, EBOOT and SBOOT get the same version and date fields, so the device's three
// current-information lines read alike.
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
  // Seed 17 fills the region with varied bytes, so a change anywhere shows when tests compare
  // whole regions; the two words are then set to fixed values.
  const std::string pattern = testing_support::PatternBytes(firmloader::kPlatformSharedArgsSize, 17);
  std::vector<std::uint8_t> region(pattern.begin(), pattern.end());
  PutWord(region, layout::kNewLcdPanel, 0);
  PutWord(region, layout::kUpdateFlags, kInitialUpdateFlags);
  return region;
}

fwtool::ImageRecipe Image(fwtool::ImageType type, const fwtool::BlockFields& block) {
  fwtool::ImageRecipe recipe;
  recipe.type = type;
  recipe.block = block;
  return recipe;
}

// Each part is built from its own recipe with the same block, so the parts differ only in image
// type.
fwtool::PackageRecipe FullPackage(const fwtool::BlockFields& block) {
  fwtool::PackageRecipe recipe;
  recipe.sboot = fwtool::BuildImage(Image(fwtool::ImageType::sboot, block));
  recipe.eboot = fwtool::BuildImage(Image(fwtool::ImageType::eboot, block));
  recipe.nk = fwtool::BuildImage(Image(fwtool::ImageType::nk, block));
  return recipe;
}

// temp_ is declared before path_, so it already exists when path_ is copied from it. The temporary
// folder lives as long as the device.
TestDevice::TestDevice() : temp_(std::in_place), path_(temp_->path()) { Populate(); }

TestDevice::TestDevice(const fs::path& folder) : path_(folder.string()) {
  // An empty drive root lists nothing, not even "." and "..", which the library reports as an error.
  std::error_code listError;
  fs::directory_iterator entries(folder, listError);
  // A listing error is fatal only when folder is not a directory. An existing directory that
  // cannot be listed is used as it is, without clearing.
  if (listError && !fs::is_directory(folder)) throw fs::filesystem_error("no device folder", folder, listError);
  if (!listError) {
    for (const auto& entry : entries) {
      // A read-only file cannot be removed on Windows.
      std::error_code ignored;
      // Errors are ignored here; remove_all below still throws if an entry cannot be removed.
      fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
      fs::remove_all(entry.path());
    }
  }
  Populate();
}

// Writes no mis1.bin, so a device has no current firmware information until WriteMis1 is called.
// create_directory leaves existing folders alone.
void TestDevice::Populate() const {
  WriteSharedArgs(InitialRegion());
  fs::create_directory(CardFolder());
  fs::create_directory(RootFolder());
}

std::string TestDevice::Join(const std::string& name) const { return (fs::path(path_) / name).string(); }

std::string TestDevice::CardFolder() const { return Join(platform::kSimStorageCardFolder); }

std::string TestDevice::RootFolder() const { return Join(platform::kSimRootFolder); }

std::vector<std::uint8_t> TestDevice::SharedArgs() const { return ReadBytes(Join(platform::kSimSharedArgsFile)); }

void TestDevice::WriteSharedArgs(const std::vector<std::uint8_t>& bytes) const {
  WriteBytes(Join(platform::kSimSharedArgsFile), bytes);
}

void TestDevice::RemoveSharedArgs() const { fs::remove(Join(platform::kSimSharedArgsFile)); }

// Opening for input and output keeps the file's bytes and length instead of truncating it. A
// missing file makes the open and write fail, which throws.
void TestDevice::PatchSharedArgs(std::size_t offset, const std::vector<std::uint8_t>& bytes) const {
  std::fstream file(Join(platform::kSimSharedArgsFile), std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw std::runtime_error("cannot write into " + Join(platform::kSimSharedArgsFile));
}

// Reads the region, changes one word and writes the whole region back, keeping every other byte.
void TestDevice::SetNewLcdPanel(std::uint32_t value) const {
  auto region = SharedArgs();
  PutWord(region, layout::kNewLcdPanel, value);
  WriteSharedArgs(region);
}

void TestDevice::WriteMis1(const fwtool::BlockFields& fields) const {
  const firmloader::ImageInfoBlock block = fwtool::BuildBlock(fields);
  WriteBytes(Join(platform::kSimMis1File), std::vector<std::uint8_t>(block.bytes.begin(), block.bytes.end()));
}

void TestDevice::AddPackageToCard(const std::string& name, const fwtool::PackageRecipe& recipe) const {
  WriteToCard(name, fwtool::BuildPackage(recipe));
}

void TestDevice::AddPackageToRoot(const std::string& name, const fwtool::PackageRecipe& recipe) const {
  WriteToRoot(name, fwtool::BuildPackage(recipe));
}

void TestDevice::AddImageToCard(const std::string& name, const fwtool::ImageRecipe& recipe) const {
  WriteToCard(name, fwtool::BuildImage(recipe));
}

void TestDevice::WriteToCard(const std::string& name, const fwtool::FileImage& file) const {
  WriteImageFile(fs::path(CardFolder()) / name, file);
}

void TestDevice::WriteToRoot(const std::string& name, const fwtool::FileImage& file) const {
  WriteImageFile(fs::path(RootFolder()) / name, file);
}

// A.PFU's NK image carries the foreign magic text with otherwise default fields, and a.pfu drops
// its EBOOT part. The two names differ only in letter case.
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

// Returns the bytes unchanged, so line ends and spacing can be compared exactly against
// kRebootPowerLog.
std::string TestDevice::PowerLog() const {
  const std::vector<std::uint8_t> bytes = ReadBytes(Join(platform::kSimPowerLogFile));
  return std::string(bytes.begin(), bytes.end());
}

void TestDevice::WritePowerLog(const std::string& text) const {
  WriteBytes(Join(platform::kSimPowerLogFile), std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace updater_testing
