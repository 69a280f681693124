// Test fixture of the image inspection: a simulated test device (its storage
// card and root folders), a recorded debug output and a fresh FirmLoader state
// per test; and a file system that fails chosen calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fwimage/builder.h"
#include "fwimage/firmloader_state.h"
#include "platform/device/debug_output.h"
#include "platform/device/device_file_system_posix.h"
#include "platform/device/device_shared_args.h"
#include "testing/test_device.h"

namespace firmloader::testing {

// Wraps a device file system and makes chosen file calls fail.
class FaultyFileSystem : public platform::DeviceFileSystem {
 public:
  explicit FaultyFileSystem(platform::DeviceFileSystem& inner) : inner_(inner) {}

  std::unique_ptr<platform::DeviceFile> Open(std::u16string_view devicePath) override;
  std::unique_ptr<platform::DeviceFileSearch> FindFirst(std::u16string_view pathPattern) override {
    return inner_.FindFirst(pathPattern);
  }
  std::uint32_t LastError() const override { return injected_ ? injectedError : inner_.LastError(); }

  // Seek to this position fails (with injectedError); none when unset.
  std::optional<std::uint32_t> failSeekAt;
  // The n-th Read call on an opened file fails (1-based); none when 0.
  int failReadNumber = 0;
  std::uint32_t injectedError = 5;

 private:
  friend class FaultyFile;
  platform::DeviceFileSystem& inner_;
  bool injected_ = false;
};

// A device folder pair plus everything a FirmLoaderContext needs.
class DeviceTest : public ::testing::Test {
 protected:
  DeviceTest();

  // Writes file name to the card (or the root) from a builder image.
  void WriteCard(const std::string& name, const fwtool::FileImage& image);
  void WriteRoot(const std::string& name, const fwtool::FileImage& image);
  // An image of type with the given block fields, default (accepted) otherwise.
  static fwtool::FileImage Image(fwtool::ImageType type, const fwtool::BlockFields& fields = {});
  // A package holding the parts given (absent when null).
  static fwtool::FileImage Package(const fwtool::BlockFields* sboot, const fwtool::BlockFields* eboot,
                                   const fwtool::BlockFields* nk);

  // The debug lines as UTF-8 with the source line of "|%d|" replaced by "#".
  std::vector<std::string> Lines() const;
  // Forgets the debug lines so far.
  void ClearLines() { debug.lines.clear(); }
  std::string ErrorText() const;

  updater_testing::TestDevice device;
  std::string cardDir, rootDir;
  platform::PosixDeviceFileSystem files;
  platform::RecordingDebugOutput debug;
  platform::FixedSharedArgs sharedArgs;
  FirmLoaderState state;
  FirmLoaderContext ctx;
};

// A block with a given revision, OS minor and OS suffix.
fwtool::BlockFields Version(const std::string& revision, const std::string& minor, const std::string& suffix);

// UTF-8 form of a wide text.
std::string U8(std::u16string_view text);

}  // namespace firmloader::testing
