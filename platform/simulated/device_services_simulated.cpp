// The simulated device's requests, the same on every host: the region held in
// memory and written back, the "MIS1:" answer read whole, and the kernel and
// power-manager requests that append their line to power.log. Each host
// supplies only the file operations on the device's own files.
#include "platform/simulated/device_services_simulated.h"

#include <algorithm>

#include "platform/device/device_shared_args.h"
#include "platform/simulated/device_services_simulated_text.h"

namespace platform {
namespace {

// mis1.bin is read whole when it holds at most this many bytes; a larger file is no answer.
constexpr std::size_t kMis1ReadLimit = std::size_t{64} * 1024;

}  // namespace

void* SimulatedDeviceServices::MmMapIoSpace(std::uint64_t physicalAddress, std::uint32_t size, bool /*cacheEnable*/) {
  if (physicalAddress != kSharedArgsPhysicalAddress || size == 0) {
    lastError_ = simulated::kErrorInvalidParameter;
    return nullptr;
  }
  if (!region_.empty()) {
    if (region_.size() == size) return region_.data();
    lastError_ = simulated::kErrorInvalidParameter;
    return nullptr;
  }
  std::vector<std::uint8_t> bytes;
  std::uint64_t found = 0;
  std::string why;
  if (!ReadDeviceFile(kSimSharedArgsFile, size, bytes, found, why)) {
    Note(std::string(kSimSharedArgsFile) + ": " + why);
    return nullptr;
  }
  if (found != size) {
    lastError_ = simulated::kErrorInvalidParameter;
    Note(std::string(kSimSharedArgsFile) + " holds " + std::to_string(found) + " bytes; the region is " +
         std::to_string(size) + " bytes");
    return nullptr;
  }
  regionAsRead_ = bytes;
  regionInFile_ = bytes;
  region_ = std::move(bytes);
  return region_.data();
}

bool SimulatedDeviceServices::WriteBackRegion() {
  if (region_.empty() || region_ == regionInFile_ || dryRun_) return true;
  std::string why;
  if (!RewriteDeviceFile(kSimSharedArgsFile, region_, why)) {
    regionWriteFailed_ = true;
    Note(std::string(kSimSharedArgsFile) + ": the region could not be written back: " + why);
    return false;
  }
  regionInFile_ = region_;
  return true;
}

DeviceHandle SimulatedDeviceServices::CreateDeviceFile(std::u16string_view name, std::uint32_t /*access*/,
                                                       std::uint32_t /*shareMode*/, std::uint32_t /*creation*/) {
  if (!simulated::IsMis1DeviceName(name)) {
    lastError_ = simulated::kErrorFileNotFound;
    return kInvalidDeviceHandle;
  }
  std::vector<std::uint8_t> answer;
  std::uint64_t size = 0;
  std::string why;
  if (!ReadDeviceFile(kSimMis1File, kMis1ReadLimit, answer, size, why)) {
    if (lastError_ != simulated::kErrorFileNotFound) Note(std::string(kSimMis1File) + ": " + why);
    return kInvalidDeviceHandle;
  }
  if (size > kMis1ReadLimit) answer.clear();  // no answer of any buffer's size
  const DeviceHandle handle = nextHandle_++;
  openAnswers_.emplace_back(handle, std::move(answer));
  return handle;
}

bool SimulatedDeviceServices::DeviceIoControl(DeviceHandle handle, std::uint32_t code, const void* /*in*/,
                                              std::uint32_t /*inSize*/, void* out, std::uint32_t outSize) {
  const auto it =
      std::find_if(openAnswers_.begin(), openAnswers_.end(), [&](const auto& open) { return open.first == handle; });
  if (it == openAnswers_.end()) {
    lastError_ = simulated::kErrorInvalidHandle;
    return false;
  }
  if (code != kIoctlMisSysinfoRequest) {
    lastError_ = simulated::kErrorNotSupported;
    return false;
  }
  const std::vector<std::uint8_t>& answer = it->second;
  if (answer.empty() || answer.size() != outSize || out == nullptr) {
    lastError_ = simulated::kErrorInvalidParameter;
    return false;
  }
  std::copy(answer.begin(), answer.end(), static_cast<std::uint8_t*>(out));
  return true;
}

void SimulatedDeviceServices::CloseHandle(DeviceHandle handle) {
  std::erase_if(openAnswers_, [&](const auto& open) { return open.first == handle; });
}

bool SimulatedDeviceServices::LogPowerRequest(const std::string& line) {
  powerRequests_.push_back(line);
  if (dryRun_) {
    powerRequestsRecorded_ = false;
    return true;
  }
  std::string why;
  if (!AppendPowerLogLine(line, why)) {
    powerRequestsRecorded_ = false;
    Note(std::string(kSimPowerLogFile) + ": '" + line + "' could not be recorded: " + why);
    return false;
  }
  return true;
}

bool SimulatedDeviceServices::KernelIoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* /*out*/,
                                              std::uint32_t /*outSize*/) {
  bool understood = false;
  const std::string line = simulated::KernelIoControlLogLine(code, in, inSize, understood);
  // The region is in its file before the device restarts.
  if (understood) WriteBackRegion();
  if (!LogPowerRequest(line)) return false;
  if (!understood) {
    lastError_ = simulated::kErrorNotSupported;  // recorded, but not understood
    return false;
  }
  return true;
}

std::uint32_t SimulatedDeviceServices::SetSystemPowerState(std::u16string_view stateName, std::uint32_t stateFlags,
                                                           std::uint32_t options) {
  if (!LogPowerRequest(simulated::PowerStateLogLine(stateName, stateFlags, options))) return lastError_;
  return 0;
}

}  // namespace platform
