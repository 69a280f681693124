// FirmLoader's main entry: start-up, the command line, the quiet and the
// interactive path and the final actions, over the program's module state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fwimage/firmloader_state.h"
#include "fwimage/image_scan.h"
#include "fwimage/signature_policy.h"
#include "platform/device/debug_output.h"
#include "platform/device/device_file_system.h"
#include "platform/device/device_key_source.h"
#include "platform/device/device_services.h"
#include "updater/device_access.h"
#include "updater/front_end.h"

namespace firmloader {

// Version numbers of the title text and of the version resource.
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 8;
inline constexpr int kVersionBuild = 0;
inline constexpr std::u16string_view kTitleFormat = u"FirmLoader(v.%d.%d.%d)";
// Length of the title text buffer (wide characters, NUL included).
inline constexpr std::size_t kTitleTextLength = 32;

// The title text, "FirmLoader(v.1.8.0)": the caption of the dialog and of every message box.
std::u16string FormatTitleText();

// Quiet-mode messages.
inline constexpr std::u16string_view kQuietNotFound = u"Could Not Find Image File!";
inline constexpr std::u16string_view kQuietCombination = u"Image combination failed!\nPlease Consult User Guide.";
inline constexpr std::u16string_view kQuietNoName = u"-q option requires file name!";
// Shown when the shared-arguments region cannot be mapped; the run then ends at once.
inline constexpr std::u16string_view kRegionUnavailable =
    u"The shared arguments region cannot be accessed!\nNothing was changed.";
// Shown when a read or write of the mapped region failed during the run; the run then makes
// no further device request.
inline constexpr std::u16string_view kRegionLost =
    u"The shared arguments region cannot be accessed!\nThe update was not requested.";

// The platform services and the front end one run works with.
struct UpdaterServices {
  platform::DeviceServices& device;
  platform::DeviceFileSystem& files;
  platform::DebugOutput& debug;
  FrontEnd& frontEnd;
  ScanObserver* observer = nullptr;  // told about every candidate the scan validates
  // The device's trusted keys; null for a device that holds none (no signature is looked at).
  platform::DeviceKeySource* keys = nullptr;
};

// Which way a run went.
enum class RunMode { stopped, quiet, interactive };  // stopped: the region was not usable at start-up

// What one run did, for front ends that report it.
struct RunSummary {
  RunMode mode = RunMode::stopped;
  std::optional<ScanOutcome> scanOutcome;  // absent when no scan ran
  std::optional<int> dialogResult;         // the interactive path's dialog result
  bool rebootRequested = false;            // RebootForUpdate was called
  bool regionUnusable = false;             // the region could not be mapped, or was lost during the run
};

// One FirmLoader process: its module-level state lives as long as this object.
class FirmLoaderProgram {
 public:
  explicit FirmLoaderProgram(const UpdaterServices& services);
  FirmLoaderProgram(const FirmLoaderProgram&) = delete;
  FirmLoaderProgram& operator=(const FirmLoaderProgram&) = delete;

  // Runs FirmLoader with the command line the platform hands over (without the
  // program's name); returns the exit code, which is always 0. A region that stops
  // being usable ends the run's use of it: no device request follows, and the
  // front end shows kRegionLost once.
  int Run(std::u16string_view commandLine);

  const FirmLoaderState& State() const { return state_; }
  // "FirmLoader(v.1.8.0)" once Run has formatted it.
  std::u16string_view TitleText() const;
  const RunSummary& Summary() const { return summary_; }
  // What the device's keys require, as read at the start of the run (nothing before).
  const SignaturePolicy& Signatures() const { return signatures_; }

 private:
  void RunQuiet(PlatformSharedArgs& sharedArgs);
  void RunInteractive(PlatformSharedArgs& sharedArgs);
  // True, with the message shown the first time, when the region was lost.
  bool RegionLost(const PlatformSharedArgs& sharedArgs);
  FirmLoaderContext Context(PlatformSharedArgs& sharedArgs);
  // Reads the device's trusted keys; on a device that requires signatures, logs how many
  // keys it trusts and each note.
  void LoadSignaturePolicy();

  UpdaterServices services_;
  FirmLoaderState state_;
  DeviceAccess device_;
  std::array<char16_t, kTitleTextLength> titleText_{};
  RunSummary summary_;
  SignaturePolicy signatures_;
};

}  // namespace firmloader
