// FirmLoader's module-level state: one object that lives for the whole run and
// that the image inspection functions read and write, plus the services they use.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "fwimage/format.h"
#include "fwimage/image_info_block.h"
#include "fwimage/refusal.h"
#include "fwimage/wide_text.h"
#include "platform/crypto/trusted_keys.h"
#include "platform/device/debug_output.h"
#include "platform/device/device_file_system.h"
#include "platform/device/device_shared_args.h"

namespace firmloader {

// Start option bits of OptionFlags.
inline constexpr std::uint32_t OPTION_QUIET = 0x01;

// Every module-level item of FirmLoader's image inspection; all zero at program start.
struct FirmLoaderState {
  ImageInfoBlock CurrentImageInfo;  // the running firmware (filled by the driver request)
  ImageInfoBlock NewSbootInfo;
  ImageInfoBlock NewEbootInfo;
  ImageInfoBlock NewNkInfo;
  std::uint32_t ImagePresence = 0;      // PRESENT_* bits of the last package header read
  std::uint32_t PackageInfoLoaded = 0;  // 1 once a package part's block was read with good magic
  std::uint32_t PackageNameGiven = 0;   // quiet mode named a package
  std::uint32_t PackageOnCard = 0;      // the package search matched on the storage card
  std::uint32_t PackageInRoot = 0;      // the package search matched in the root
  std::uint32_t SignatureRefused = 0;   // a candidate of this scan was refused for its signature
  WideText260 SbootFile{};              // bare names of the files the scan found
  WideText260 EbootFile{};
  WideText260 NkFile{};
  WideText260 PackageFile{};
  WideText260 ErrorText{};                                       // the one message buffer
  std::uint32_t OptionFlags = 0;                                 // OPTION_QUIET
  std::array<std::uint8_t, kPackageHeaderSize> PackageHeader{};  // cleared before every read
};

struct SignaturePolicy;

// One candidate file the scan validated, as reported to a ScanObserver.
struct ScanCandidate {
  std::u16string path;                   // the device path that was validated
  ImageKind kind;                        // sboot, eboot, flashImage for images, package for packages
  std::uint8_t result;                   // the validation's CHK_* bits
  bool counted;                          // the scan counted it (result was CHK_OK)
  Refusals refusals;                     // why the validation refused it (empty when counted)
  crypto::SignatureVerdict signature{};  // its signature's status; not checked when the device requires none
};

// Told about every validated candidate and about the scan's own refusals, in the scan's order
// (the updater's pre-flight report).
class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  virtual void OnCandidate(const ScanCandidate& candidate) = 0;
  // The scan refused what it found (it returns an outcome other than ERR_NONE), for this cause.
  virtual void OnScanRefusal(const Refusal& refusal) { (void)refusal; }
};

// What the inspection functions work on: the state and the device's services.
struct FirmLoaderContext {
  FirmLoaderState& state;
  platform::DeviceFileSystem& files;
  platform::DebugOutput& debug;
  const platform::SharedArgsView& sharedArgs;
  ScanObserver* observer = nullptr;  // optional
  // The device's keys; null, or not required: no candidate's signature is looked at.
  const SignaturePolicy* signatures = nullptr;
};

}  // namespace firmloader
