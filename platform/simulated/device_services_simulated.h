// A simulated TZ480 in a folder, for running FirmLoader off the device:
//   shared_args.bin  the shared-arguments region at physical 0x80100000, read
//                    whole when mapped and written back in one write;
//   mis1.bin         the answer of the "MIS1:" system-information driver;
//   power.log        one line per kernel or power-manager request;
//   storage_card/    the storage card, root/ the file-system root (used by
//                    the device file system, not by these services).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/device_services.h"

namespace platform {

// File and folder names of a simulated device folder.
inline constexpr const char* kSimSharedArgsFile = "shared_args.bin";
inline constexpr const char* kSimMis1File = "mis1.bin";
inline constexpr const char* kSimPowerLogFile = "power.log";
inline constexpr const char* kSimStorageCardFolder = "storage_card";
inline constexpr const char* kSimRootFolder = "root";

// Device services answered from a simulated device folder. The device's own files are
// used only when they are regular files reached without a symbolic link; anything else
// (a pipe, a device, a folder, a link) is never opened for reading or writing and counts
// as a file that cannot be opened.
//  - MmMapIoSpace, asked for kSharedArgsPhysicalAddress, reads shared_args.bin whole into
//    memory when it holds exactly `size` bytes and returns that memory; otherwise it fails
//    (nullptr) with a note naming the size found and the size expected. A second call
//    returns the same memory.
//  - The region goes back to the file in one write, when it changed, before the
//    pre-reboot request and when the run ends (WriteBackRegion, or the destructor). A
//    file removed, replaced or resized during the run is not written: a note says so.
//  - CreateDeviceFile(u"MIS1:") reads mis1.bin; a missing file fails with the system's
//    error number as the last error (2 when it does not exist).
//  - DeviceIoControl(kIoctlMisSysinfoRequest) answers the file's bytes when the output
//    buffer has exactly the file's length.
//  - KernelIoControl and SetSystemPowerState append one line each to power.log:
//    "KernelIoControl IOCTL_HAL_PRE_REBOOT 1" and
//    "SetSystemPowerState reboot 0x00800000 0x00001000". A line that cannot be
//    appended leaves a note; the request still counts as made.
// A dry run changes no file: the region stays in memory and the requests are only recorded.
class SimulatedDeviceServices : public DeviceServices {
 public:
  // Uses the device folder `folder` (which need not exist: then everything fails).
  explicit SimulatedDeviceServices(const std::string& folder, bool dryRun = false);
  ~SimulatedDeviceServices() override;
  SimulatedDeviceServices(const SimulatedDeviceServices&) = delete;
  SimulatedDeviceServices& operator=(const SimulatedDeviceServices&) = delete;

  void* MmMapIoSpace(std::uint64_t physicalAddress, std::uint32_t size, bool cacheEnable) override;
  DeviceHandle CreateDeviceFile(std::u16string_view name, std::uint32_t access, std::uint32_t shareMode,
                                std::uint32_t creation) override;
  bool DeviceIoControl(DeviceHandle handle, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                       std::uint32_t outSize) override;
  void CloseHandle(DeviceHandle handle) override;
  bool KernelIoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                       std::uint32_t outSize) override;
  std::uint32_t SetSystemPowerState(std::u16string_view stateName, std::uint32_t stateFlags,
                                    std::uint32_t options) override;
  std::uint32_t GetLastError() const override { return lastError_; }

  // Writes the mapped region back to shared_args.bin when it changed since it was read or
  // last written (never in a dry run); false, with a note, when it cannot.
  bool WriteBackRegion();

  // The region as it was read, and as it is now; both empty when nothing was mapped.
  const std::vector<std::uint8_t>& RegionAsRead() const { return regionAsRead_; }
  const std::vector<std::uint8_t>& Region() const { return region_; }
  // True when a write-back of the region failed.
  bool RegionWriteFailed() const { return regionWriteFailed_; }

  // The power.log lines of every kernel and power-manager request made, in order.
  const std::vector<std::string>& PowerRequests() const { return powerRequests_; }
  // True when every request made is in power.log (false in a dry run with requests).
  bool PowerRequestsRecorded() const { return powerRequestsRecorded_; }

  // What the simulated device could not do, one sentence each, in order.
  const std::vector<std::string>& Notes() const { return notes_; }

 private:
  // Each host's part (device_services_simulated_posix.cpp, _win32.cpp): the folder and the
  // file operations on the device's own files; every failure there sets lastError_.
  struct Impl;
  // A regular file of the device folder: its whole content when it holds at most limit
  // bytes (else empty), and its size (found). False, with lastError_ and why set, when it is
  // missing, not a regular file, reached through a link or cannot be read.
  bool ReadDeviceFile(const char* name, std::size_t limit, std::vector<std::uint8_t>& bytes, std::uint64_t& found,
                      std::string& why);
  // Replaces the content of the existing regular file name, which must still hold
  // bytes.size() bytes, in one write; false with why when it cannot.
  bool RewriteDeviceFile(const char* name, const std::vector<std::uint8_t>& bytes, std::string& why);
  // Appends one line and "\n" to power.log (created when missing); false with why.
  bool AppendPowerLogLine(const std::string& line, std::string& why);

  // Records a request's power.log line and appends it unless this is a dry run; false
  // (with a note) when it could not be appended.
  bool LogPowerRequest(const std::string& line);
  void Note(std::string text) { notes_.push_back(std::move(text)); }

  bool dryRun_;
  std::uint32_t lastError_ = 0;
  std::vector<std::uint8_t> regionAsRead_;
  std::vector<std::uint8_t> region_;
  std::vector<std::uint8_t> regionInFile_;  // what shared_args.bin holds, as far as this run knows
  bool regionWriteFailed_ = false;
  std::vector<std::string> powerRequests_;
  bool powerRequestsRecorded_ = true;
  std::vector<std::string> notes_;
  std::vector<std::pair<DeviceHandle, std::vector<std::uint8_t>>> openAnswers_;  // open "MIS1:" handles
  DeviceHandle nextHandle_ = 0x100;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
