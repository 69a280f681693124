// A simulated TZ480 in a folder, for running FirmLoader off the device:
//   shared_args.bin  the shared-arguments region at physical 0x80100000, read
//                    and written in place, field by field, as memory is;
//   mis1.bin         the answer of the "MIS1:" system-information driver;
//   power.log        one line per kernel or power-manager request, and a line
//                    for each start of the device after a reboot;
//   storage_card/    the storage card, root/ the file-system root (used by
//                    the device file system, not by these services);
//   trusted_keys/    the device's trusted public keys, *.pem: with one there,
//                    the device installs signed images and packages only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/device/device_key_source.h"
#include "platform/device/device_services.h"

namespace platform {

// File and folder names of a simulated device folder.
inline constexpr const char* kSimSharedArgsFile = "shared_args.bin";
inline constexpr const char* kSimMis1File = "mis1.bin";
inline constexpr const char* kSimPowerLogFile = "power.log";
inline constexpr const char* kSimStorageCardFolder = "storage_card";
inline constexpr const char* kSimRootFolder = "root";
inline constexpr const char* kSimTrustedKeysFolder = "trusted_keys";

// The power.log line of a start of the device (without line end).
inline constexpr const char* kSimDeviceStartedLine = "Device started";

// A run of region bytes that a run changed (or, in a dry run, would have changed).
struct RegionChange {
  std::size_t offset = 0;
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> after;
};

// Device services answered from a simulated device folder. The device's own files are
// used only when they are regular files reached without a symbolic link; anything else
// (a pipe, a device, a folder, a link) is never opened and counts as a file that cannot
// be opened.
//  - MmMapIoSpace, asked for kSharedArgsPhysicalAddress, opens shared_args.bin for reading
//    and writing when it holds exactly `size` bytes and may be written (a file without any
//    write permission is read-only memory, whoever runs), and returns the region; otherwise
//    it fails (nullptr) with a note saying why. A second call returns the same region.
//  - The region reads and writes the file at once, each access only the bytes it names.
//    Before each access it makes sure the file is still the one mapped, still of the
//    region's size and, for a write, still writable; when it is not (removed, replaced,
//    resized, made read-only) or the access fails, the region is lost: that access and
//    every later one fail, with one note. Nothing is ever mapped into memory, so a file
//    changed under the run never raises a signal.
//  - CreateDeviceFile(u"MIS1:") reads mis1.bin; a missing file fails with the system's
//    error number as the last error (2 when it does not exist).
//  - DeviceIoControl(kIoctlMisSysinfoRequest) answers the file's bytes when the output
//    buffer has exactly the file's length.
//  - KernelIoControl and SetSystemPowerState append one line each to power.log:
//    "KernelIoControl IOCTL_HAL_PRE_REBOOT 1" and
//    "SetSystemPowerState reboot 0x00800000 0x00001000". A line that cannot be
//    appended leaves a note; the request still counts as made.
//  - After a reboot request the device is restarting (Restarting) until its start is
//    recorded (RecordStart).
//  - ReadTrustedKeys lists trusted_keys/ (a folder reached without a symbolic link): its
//    files named *.pem (any case), sorted by name, the first kMaximumKeyFiles of them, each
//    read when it is a regular file of at most kMaximumKeyFileBytes. No such folder, or none
//    of these files in it: no key, nothing required. Anything else in the folder's place, or
//    a folder that cannot be listed: signatures are required and no key is read.
// A dry run changes no file: the region's writes are kept in memory (later reads see them)
// and the requests are only recorded.
class SimulatedDeviceServices : public DeviceServices, public DeviceKeySource {
 public:
  // Uses the device folder `folder` (which need not exist: then everything fails).
  explicit SimulatedDeviceServices(const std::string& folder, bool dryRun = false);
  ~SimulatedDeviceServices() override;
  SimulatedDeviceServices(const SimulatedDeviceServices&) = delete;
  SimulatedDeviceServices& operator=(const SimulatedDeviceServices&) = delete;

  SharedRegion* MmMapIoSpace(std::uint64_t physicalAddress, std::uint32_t size, bool cacheEnable) override;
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
  TrustedKeyStore ReadTrustedKeys() override;

  // The runs of region bytes this run's writes changed (a dry run's: would have changed),
  // each with the bytes before the run's first write and after its last; a write that
  // failed changed nothing. Empty when nothing was mapped.
  std::vector<RegionChange> RegionChanges() const;
  // True once the region was lost (see above).
  bool RegionLost() const;

  // The power.log lines of every kernel and power-manager request made, in order.
  const std::vector<std::string>& PowerRequests() const { return powerRequests_; }
  // True when every request made is in power.log (false in a dry run with requests).
  bool PowerRequestsRecorded() const { return powerRequestsRecorded_; }

  // True when the last line power.log holds is a reboot request: the device is restarting
  // and runs nothing until its start is recorded. False without a power.log.
  bool Restarting();
  // Appends kSimDeviceStartedLine to power.log (created when missing); false with why.
  bool RecordStart(std::string& why);

  // What the simulated device could not do, one sentence each, in order.
  const std::vector<std::string>& Notes() const { return notes_; }

 protected:
  // A device whose own files are not a host folder's: a subclass overrides every file
  // operation below.
  struct NoHostFolder {};
  SimulatedDeviceServices(NoHostFolder, bool dryRun);

  // The file operations on the device's own files. Each host's part
  // (device_services_simulated_posix.cpp, _win32.cpp) works on the folder; every failure
  // there sets the last error (SetLastError).

  // A regular file of the device folder: its whole content when it holds at most limit
  // bytes (else empty), and its size (found). False, with lastError_ and why set, when it is
  // missing, not a regular file, reached through a link or cannot be read.
  virtual bool ReadDeviceFile(const char* name, std::size_t limit, std::vector<std::uint8_t>& bytes,
                              std::uint64_t& found, std::string& why);
  // The last bytes (at most limit) of a regular file of the device folder; false as above.
  virtual bool ReadDeviceFileTail(const char* name, std::size_t limit, std::vector<std::uint8_t>& bytes,
                                  std::string& why);
  // What is in the place of trusted_keys/ of the device folder.
  enum class KeyFolder { missing, listed, notFolder, unreadable };
  // The names of the entries of trusted_keys/ ("." and ".." left out), as UTF-8; why says
  // what is wrong when the result is notFolder or unreadable.
  virtual KeyFolder ListKeyFolder(std::vector<std::string>& names, std::string& why);
  // Appends one line and "\n" to power.log (created when missing); false with why.
  virtual bool AppendPowerLogLine(const std::string& line, std::string& why);

  // The region's file, held open from the mapping on. OpenRegionFile opens shared_args.bin
  // for reading and writing when it is a regular file that may be written, and gives its
  // size (found); false with lastError_ and why. RegionFileIntact tells whether the name
  // still leads to the file opened, which still has size bytes and, forWriting, may still be
  // written; false with why. The reads and writes are positioned; false with why.
  virtual bool OpenRegionFile(std::uint64_t& found, std::string& why);
  virtual bool RegionFileIntact(std::size_t size, bool forWriting, std::string& why);
  virtual bool ReadRegionFile(std::size_t offset, std::span<std::uint8_t> out, std::string& why);
  virtual bool WriteRegionFile(std::size_t offset, std::span<const std::uint8_t> bytes, std::string& why);

  // Sets the error code GetLastError returns.
  void SetLastError(std::uint32_t error) { lastError_ = error; }

 private:
  struct Impl;  // the host's folder and open region file
  class Region;

  // Records a request's power.log line and appends it unless this is a dry run; false
  // (with a note) when it could not be appended.
  bool LogPowerRequest(const std::string& line);
  void Note(std::string text) { notes_.push_back(std::move(text)); }

  bool dryRun_;
  std::uint32_t lastError_ = 0;
  std::vector<std::string> powerRequests_;
  bool powerRequestsRecorded_ = true;
  std::vector<std::string> notes_;
  std::vector<std::pair<DeviceHandle, std::vector<std::uint8_t>>> openAnswers_;  // open "MIS1:" handles
  DeviceHandle nextHandle_ = 0x100;
  std::unique_ptr<Impl> impl_;
  // Shared, so that the hosts' files, which end the services and do not see the region's
  // class, can let it go.
  std::shared_ptr<Region> region_;
};

}  // namespace platform
