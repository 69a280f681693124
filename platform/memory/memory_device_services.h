// A simulated TZ480 whose own files are held in memory: the shared-arguments
// region, the "MIS1:" answer and power.log, with the same services, region
// bookkeeping, dry run and restart as a device folder gives. For tests and
// fuzz targets that run FirmLoader whole without touching a disk.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/simulated/device_services_simulated.h"

namespace platform {

class MemoryDeviceServices : public SimulatedDeviceServices {
 public:
  explicit MemoryDeviceServices(bool dryRun = false) : SimulatedDeviceServices(NoHostFolder{}, dryRun) {}

  // Puts a device file (kSimSharedArgsFile, kSimMis1File, kSimPowerLogFile, or a key file
  // "trusted_keys/NAME") in place, or removes it (nullopt).
  void SetFile(const std::string& name, std::optional<std::vector<std::uint8_t>> bytes);
  // The device file's bytes now; nullopt when it is missing.
  std::optional<std::vector<std::uint8_t>> File(const std::string& name) const;

  bool regionWritable = true;    // shared_args.bin may be written (else read-only memory)
  int loseRegionAtCheck = 0;     // this check of the region (1-based) and every later one find it gone; 0: none
  bool powerLogWritable = true;  // appending to power.log works

 protected:
  bool ReadDeviceFile(const char* name, std::size_t limit, std::vector<std::uint8_t>& bytes, std::uint64_t& found,
                      std::string& why) override;
  bool ReadDeviceFileTail(const char* name, std::size_t limit, std::vector<std::uint8_t>& bytes,
                          std::string& why) override;
  bool AppendPowerLogLine(const std::string& line, std::string& why) override;
  KeyFolder ListKeyFolder(std::vector<std::string>& names, std::string& why) override;
  bool OpenRegionFile(std::uint64_t& found, std::string& why) override;
  bool RegionFileIntact(std::size_t size, bool forWriting, std::string& why) override;
  bool ReadRegionFile(std::size_t offset, std::span<std::uint8_t> out, std::string& why) override;
  bool WriteRegionFile(std::size_t offset, std::span<const std::uint8_t> bytes, std::string& why) override;

 private:
  // The device file name, or null (with the last error and why set) when it is missing.
  std::vector<std::uint8_t>* Find(const char* name, std::string& why);

  std::map<std::string, std::vector<std::uint8_t>> files_;
  bool regionOpen_ = false;
  int checks_ = 0;
};

}  // namespace platform
