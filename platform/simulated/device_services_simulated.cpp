// The simulated device's requests, the same on every host: the region read and
// written in place, the "MIS1:" answer read whole, the kernel and power-manager
// requests that append their line to power.log, and the restart they leave.
// Each host supplies only the file operations on the device's own files.
#include "platform/simulated/device_services_simulated.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/device/device_shared_args.h"
#include "platform/simulated/device_services_simulated_text.h"

namespace platform {
namespace {

// mis1.bin is read whole when it holds at most this many bytes; a larger file is no answer.
constexpr std::size_t kMis1ReadLimit = std::size_t{64} * 1024;

// How much of power.log's end is read to find its last line: more than any line it holds.
constexpr std::size_t kPowerLogTail = 4096;

// The beginning of the power.log line of a reboot request.
constexpr std::string_view kRebootLinePrefix = "SetSystemPowerState reboot ";

}  // namespace

// The mapped region: shared_args.bin read and written in place, and what this run's writes
// changed, byte by byte.
class SimulatedDeviceServices::Region : public SharedRegion {
 public:
  Region(SimulatedDeviceServices& owner, std::size_t size)
      : owner_(owner), before_(size), after_(size), written_(size, 0) {}

  std::size_t Size() const override { return before_.size(); }

  bool Read(std::size_t offset, std::span<std::uint8_t> out) override {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (!Fits(offset, out.size()) || !Usable(false)) return false;
    std::string why;
    if (!owner_.ReadRegionFile(offset, out, why)) return Lose("it could not be read: " + why);
    // A dry run's writes stay in memory: later reads see them.
    if (owner_.dryRun_) {
      for (std::size_t i = 0; i < out.size(); ++i) {
        if (written_[offset + i] != 0) out[i] = after_[offset + i];
      }
    }
    return true;
  }

  bool Write(std::size_t offset, std::span<const std::uint8_t> bytes) override {
    if (!Fits(offset, bytes.size())) return false;
    std::vector<std::uint8_t> old(bytes.size());
    if (!Read(offset, old) || !Usable(true)) return false;
    std::string why;
    if (!owner_.dryRun_ && !owner_.WriteRegionFile(offset, bytes, why)) {
      return Lose("it could not be written: " + why);
    }
    // A file resized between the check and the write may have been extended by it.
    if (!Usable(true)) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (written_[offset + i] == 0) before_[offset + i] = old[i];
    }
    std::fill_n(written_.begin() + static_cast<std::ptrdiff_t>(offset), bytes.size(), std::uint8_t{1});
    std::copy(bytes.begin(), bytes.end(), after_.begin() + static_cast<std::ptrdiff_t>(offset));
    if (!bytes.empty()) {
      firstWritten_ = std::min(firstWritten_, offset);
      endWritten_ = std::max(endWritten_, offset + bytes.size());
    }
    return true;
  }

  // Asked before the run relies on the region (a device request, say): the file must still be it.
  bool Lost() override { return !Usable(true); }
  bool LostAlready() const { return lost_; }

  std::vector<RegionChange> Changes() const {
    std::vector<RegionChange> changes;
    // Only the bytes between the first and the last written can have changed.
    for (std::size_t i = firstWritten_; i < endWritten_;) {
      if (!Changed(i)) {
        ++i;
        continue;
      }
      const std::size_t first = i;
      while (i < endWritten_ && Changed(i)) ++i;
      const auto from = static_cast<std::ptrdiff_t>(first), to = static_cast<std::ptrdiff_t>(i);
      changes.push_back(RegionChange{
          first, {before_.begin() + from, before_.begin() + to}, {after_.begin() + from, after_.begin() + to}});
    }
    return changes;
  }

 private:
  // True when this run wrote the byte at offset i and left it other than it was.
  bool Changed(std::size_t i) const { return written_[i] != 0 && before_[i] != after_[i]; }

  bool Fits(std::size_t offset, std::size_t count) const {
    return offset <= before_.size() && count <= before_.size() - offset;
  }

  // False, losing the region, when the file is no longer the region mapped.
  bool Usable(bool forWriting) {
    if (lost_) return false;
    std::string why;
    if (owner_.RegionFileIntact(before_.size(), forWriting, why)) return true;
    return Lose(why);
  }

  bool Lose(const std::string& why) {
    if (!lost_) owner_.Note(std::string(kSimSharedArgsFile) + ": the region cannot be used any more: " + why);
    lost_ = true;
    return false;
  }

  SimulatedDeviceServices& owner_;
  std::vector<std::uint8_t> before_;     // each written byte as it was before this run's first write
  std::vector<std::uint8_t> after_;      // and after its last
  std::vector<std::uint8_t> written_;    // 1 for each byte this run wrote
  std::size_t firstWritten_ = SIZE_MAX;  // the written bytes lie in [firstWritten_, endWritten_)
  std::size_t endWritten_ = 0;
  bool lost_ = false;
};

SharedRegion* SimulatedDeviceServices::MmMapIoSpace(std::uint64_t physicalAddress, std::uint32_t size,
                                                    bool /*cacheEnable*/) {
  if (physicalAddress != kSharedArgsPhysicalAddress || size == 0) {
    lastError_ = simulated::kErrorInvalidParameter;
    return nullptr;
  }
  if (region_) {
    if (region_->Size() == size) return region_.get();
    lastError_ = simulated::kErrorInvalidParameter;
    return nullptr;
  }
  std::uint64_t found = 0;
  std::string why;
  if (!OpenRegionFile(found, why)) {
    Note(std::string(kSimSharedArgsFile) + ": " + why);
    return nullptr;
  }
  if (found != size) {
    lastError_ = simulated::kErrorInvalidParameter;
    Note(std::string(kSimSharedArgsFile) + " holds " + std::to_string(found) + " bytes; the region is " +
         std::to_string(size) + " bytes");
    return nullptr;
  }
  region_ = std::make_shared<Region>(*this, size);
  return region_.get();
}

std::vector<RegionChange> SimulatedDeviceServices::RegionChanges() const {
  return region_ ? region_->Changes() : std::vector<RegionChange>{};
}

bool SimulatedDeviceServices::RegionLost() const { return region_ && region_->LostAlready(); }

bool SimulatedDeviceServices::Restarting() {
  std::vector<std::uint8_t> tail;
  std::string why;
  if (!ReadDeviceFileTail(kSimPowerLogFile, kPowerLogTail, tail, why)) return false;
  std::string_view text(reinterpret_cast<const char*>(tail.data()), tail.size());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  const std::size_t lineStart = text.find_last_of('\n');
  const std::string_view lastLine = lineStart == std::string_view::npos ? text : text.substr(lineStart + 1);
  return lastLine.starts_with(kRebootLinePrefix);
}

bool SimulatedDeviceServices::RecordStart(std::string& why) { return AppendPowerLogLine(kSimDeviceStartedLine, why); }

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
