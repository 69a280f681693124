/*
 * Gives image tests a device fixture and a file system that injects failures. FaultyFileSystem
 * wraps each file it opens in a FaultyFile, which fails one chosen Seek position or one numbered
 * Read and sets the owner's injected_ flag, so LastError reports injectedError for that call and
 * the inner error otherwise. DeviceTest builds images and packages through the builder and reads
 * back the recorded debug lines.
 */
#include "testing/fwimage_test_support.h"

#include <regex>

namespace firmloader::testing {

class FaultyFile : public platform::DeviceFile {
 public:
  FaultyFile(std::unique_ptr<platform::DeviceFile> inner, FaultyFileSystem& owner)
      : inner_(std::move(inner)), owner_(owner) {}
  bool Seek(std::uint32_t position) override {
    // Every seek to the chosen position fails, not just the first one; any other call clears the
    // flag, so LastError reflects only the latest call.
    if (owner_.failSeekAt && *owner_.failSeekAt == position) {
      owner_.injected_ = true;
      return false;
    }
    owner_.injected_ = false;
    return inner_->Seek(position);
  }
  bool Read(void* buffer, std::uint32_t count, std::uint32_t& bytesRead) override {
    // reads_ counts per opened file, so failReadNumber 2 fails the second Read of each file; with
    // 0 the pre-incremented count never matches.
    if (++reads_ == owner_.failReadNumber) {
      owner_.injected_ = true;
      bytesRead = 0;
      return false;
    }
    owner_.injected_ = false;
    return inner_->Read(buffer, count, bytesRead);
  }
  std::uint64_t Length() override { return inner_->Length(); }

 private:
  std::unique_ptr<platform::DeviceFile> inner_;
  FaultyFileSystem& owner_;
  int reads_ = 0;
};

std::unique_ptr<platform::DeviceFile> FaultyFileSystem::Open(std::u16string_view devicePath) {
  // Cleared so that a failure of Open itself reports the inner system's error.
  injected_ = false;
  auto file = inner_.Open(devicePath);
  if (!file) return nullptr;
  return std::make_unique<FaultyFile>(std::move(file), *this);
}

// Members initialize in declaration order, so device exists before its folders are taken, and ctx
// is built last from state, files, debug and sharedArgs.
DeviceTest::DeviceTest()
    : cardDir(device.CardFolder()),
      rootDir(device.RootFolder()),
      files(cardDir, rootDir),
      ctx{state, files, debug, sharedArgs} {}

void DeviceTest::WriteCard(const std::string& name, const fwtool::FileImage& image) { device.WriteToCard(name, image); }

void DeviceTest::WriteRoot(const std::string& name, const fwtool::FileImage& image) { device.WriteToRoot(name, image); }

fwtool::FileImage DeviceTest::Image(fwtool::ImageType type, const fwtool::BlockFields& fields) {
  return fwtool::BuildImage(updater_testing::Image(type, fields));
}

fwtool::FileImage DeviceTest::Package(const fwtool::BlockFields* sboot, const fwtool::BlockFields* eboot,
                                      const fwtool::BlockFields* nk) {
  fwtool::PackageRecipe recipe;
  if (sboot) recipe.sboot = Image(fwtool::ImageType::sboot, *sboot);
  if (eboot) recipe.eboot = Image(fwtool::ImageType::eboot, *eboot);
  if (nk) recipe.nk = Image(fwtool::ImageType::nk, *nk);
  return fwtool::BuildPackage(recipe);
}

std::vector<std::string> DeviceTest::Lines() const {
  // For example "[FirmLoader] |123| x" becomes "[FirmLoader] |#| x", so expected lines do not
  // depend on source line numbers.
  static const std::regex sourceLine(R"(^\[FirmLoader\] \|\d+\|)");
  std::vector<std::string> lines;
  for (const std::u16string& line : debug.lines) {
    lines.push_back(std::regex_replace(U8(line), sourceLine, "[FirmLoader] |#|"));
  }
  return lines;
}

std::string DeviceTest::ErrorText() const { return U8(WideView(state.ErrorText)); }

fwtool::BlockFields Version(const std::string& revision, const std::string& minor, const std::string& suffix) {
  fwtool::BlockFields fields;
  fields.hwRevision = revision;
  fields.osMinor = minor;
  fields.osSuffix = suffix;
  return fields;
}

std::string U8(std::u16string_view text) { return platform::ToUtf8(text); }

}  // namespace firmloader::testing
