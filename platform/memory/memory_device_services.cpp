/*
 * Keeps each device file in a map from name to bytes and answers the SimulatedDeviceServices hooks
 * from it: whole and tail reads of device files, the trusted-keys listing, power-log appends and
 * the region-file steps. The region is used in order: open, then intact checks, then reads or
 * writes. OpenRegionFile sets regionOpen_, which RegionFileIntact needs. Each intact check
 * advances checks_, so loseRegionAtCheck can make one chosen check and every later one fail.
 * Refusals set why, and missing files and denied writes also set the last error.
 */
#include "platform/memory/memory_device_services.h"

#include <algorithm>

#include "platform/simulated/device_services_simulated_text.h"

namespace platform {
namespace {

// The last-error code set when power.log or the region is refused for writing.
constexpr std::uint32_t kErrorAccessDenied = 5;

}  // namespace

void MemoryDeviceServices::SetFile(const std::string& name, std::optional<std::vector<std::uint8_t>> bytes) {
  if (bytes) {
    // Moves the bytes in, replacing any file already held under that name.
    files_[name] = std::move(*bytes);
  } else {
    files_.erase(name);
  }
}

std::optional<std::vector<std::uint8_t>> MemoryDeviceServices::File(const std::string& name) const {
  const auto it = files_.find(name);
  if (it == files_.end()) return std::nullopt;
  // Returns a copy, so later changes to the held file do not show through it.
  return it->second;
}

std::vector<std::uint8_t>* MemoryDeviceServices::Find(const char* name, std::string& why) {
  const auto it = files_.find(name);
  // The pointer stays valid until the entry is erased, because inserting into a std::map never
  // moves existing nodes.
  if (it != files_.end()) return &it->second;
  SetLastError(simulated::kErrorFileNotFound);
  why = "No such file or directory";
  return nullptr;
}

bool MemoryDeviceServices::ReadDeviceFile(const char* name, std::size_t limit, std::vector<std::uint8_t>& bytes,
                                          std::uint64_t& found, std::string& why) {
  const std::vector<std::uint8_t>* file = Find(name, why);
  if (file == nullptr) return false;
  // found is always the whole size, even when the bytes are withheld, so callers can compare found
  // with limit.
  found = file->size();
  if (file->size() <= limit) {
    bytes = *file;
  } else {
    // A file over the limit still returns true, but with no bytes. For example, a 10-byte file
    // read with limit 8 gives found 10 and empty bytes.
    bytes.clear();
  }
  return true;
}

bool MemoryDeviceServices::ReadDeviceFileTail(const char* name, std::size_t limit, std::vector<std::uint8_t>& bytes,
                                              std::string& why) {
  const std::vector<std::uint8_t>* file = Find(name, why);
  if (file == nullptr) return false;
  // With a 10-byte file, limit 4 copies bytes 6 to 9, and limit 20 copies the whole file.
  const std::size_t count = std::min(limit, file->size());
  bytes.assign(file->end() - static_cast<std::ptrdiff_t>(count), file->end());
  return true;
}

SimulatedDeviceServices::KeyFolder MemoryDeviceServices::ListKeyFolder(std::vector<std::string>& names,
                                                                       std::string& /*why*/) {
  const std::string prefix = std::string(kSimTrustedKeysFolder) + "/";
  for (const auto& [name, bytes] : files_) {
    // Requiring a longer name than the prefix leaves out an entry named exactly "trusted_keys/",
    // which would give an empty key name.
    if (name.size() > prefix.size() && name.starts_with(prefix)) names.push_back(name.substr(prefix.size()));
  }
  // No key files reads as a missing folder, so an empty folder and an absent one look alike; why
  // is never set here.
  return names.empty() ? KeyFolder::missing : KeyFolder::listed;
}

bool MemoryDeviceServices::AppendPowerLogLine(const std::string& line, std::string& why) {
  if (!powerLogWritable) {
    SetLastError(kErrorAccessDenied);
    why = "Permission denied";
    return false;
  }
  // operator[] creates power.log on the first append.
  std::vector<std::uint8_t>& log = files_[kSimPowerLogFile];
  log.insert(log.end(), line.begin(), line.end());
  log.push_back('\n');
  return true;
}

bool MemoryDeviceServices::OpenRegionFile(std::uint64_t& found, std::string& why) {
  // The missing-file check comes first, so a missing region reports file-not-found even when
  // regionWritable is false.
  const std::vector<std::uint8_t>* file = Find(kSimSharedArgsFile, why);
  if (file == nullptr) return false;
  if (!regionWritable) {
    SetLastError(kErrorAccessDenied);
    why = "read-only (no write permission)";
    return false;
  }
  found = file->size();
  // RegionFileIntact fails until this flag is set.
  regionOpen_ = true;
  return true;
}

bool MemoryDeviceServices::RegionFileIntact(std::size_t size, bool /*forWriting*/, std::string& why) {
  // Every call counts, including failing ones. With loseRegionAtCheck 2, the first check (checks_
  // 1) passes, and the second and every later one fail.
  ++checks_;
  const auto it = files_.find(kSimSharedArgsFile);
  if (!regionOpen_ || it == files_.end() || (loseRegionAtCheck != 0 && checks_ >= loseRegionAtCheck)) {
    why = "it was removed during the run";
    return false;
  }
  // Catches a SetFile that resized the region after it was opened.
  if (it->second.size() != size) {
    why = "its size changed during the run (" + std::to_string(it->second.size()) + " bytes)";
    return false;
  }
  return true;
}

bool MemoryDeviceServices::ReadRegionFile(std::size_t offset, std::span<std::uint8_t> out, std::string& why) {
  const std::vector<std::uint8_t>* file = Find(kSimSharedArgsFile, why);
  // offset is checked against the size before it is subtracted, so the subtraction cannot wrap.
  // With 1776 bytes, a 4-byte read at 1774 fails because 4 > 2. For a missing file, why is
  // overwritten here, and the last error from Find stays.
  if (file == nullptr || offset > file->size() || out.size() > file->size() - offset) {
    why = "it ended early";
    return false;
  }
  std::copy_n(file->begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
  return true;
}

bool MemoryDeviceServices::WriteRegionFile(std::size_t offset, std::span<const std::uint8_t> bytes, std::string& why) {
  std::vector<std::uint8_t>* file = Find(kSimSharedArgsFile, why);
  if (file == nullptr || offset > file->size() || bytes.size() > file->size() - offset) {
    why = "it ended early";
    return false;
  }
  // Writes in place; the file never grows.
  std::copy(bytes.begin(), bytes.end(), file->begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

}  // namespace platform
