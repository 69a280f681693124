// The simulated device's store of trusted keys, the same on every host: which
// entries of trusted_keys/ are key files, in which order, and what each holds.
// Each host supplies only the listing of the folder.
#include <algorithm>
#include <string_view>

#include "platform/simulated/device_services_simulated.h"

namespace platform {
namespace {

constexpr std::string_view kKeyFileSuffix = ".pem";

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A key file's name: anything ending in ".pem", in any case.
bool IsKeyFileName(std::string_view name) {
  if (name.size() <= kKeyFileSuffix.size()) return false;
  const std::string_view end = name.substr(name.size() - kKeyFileSuffix.size());
  return std::equal(end.begin(), end.end(), kKeyFileSuffix.begin(), [](char a, char b) { return AsciiLower(a) == b; });
}

// Names both hosts open alike: printable ASCII.
bool IsPlainName(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c < 0x7F; });
}

}  // namespace

TrustedKeyStore SimulatedDeviceServices::ReadTrustedKeys() {
  TrustedKeyStore store;
  const std::string folder = kSimTrustedKeysFolder;
  std::vector<std::string> names;
  std::string why;
  switch (ListKeyFolder(names, why)) {
    case KeyFolder::missing:
      return store;
    case KeyFolder::notFolder:
      store.required = true;
      store.problems.push_back(folder + " is not a folder of the device (" + why + "): no key is trusted");
      return store;
    case KeyFolder::unreadable:
      store.required = true;
      store.problems.push_back(folder + " cannot be listed (" + why + "): no key is trusted");
      return store;
    case KeyFolder::listed:
      break;
  }

  std::erase_if(names, [](const std::string& name) { return !IsKeyFileName(name); });
  if (names.empty()) return store;
  store.required = true;
  std::sort(names.begin(), names.end());
  if (names.size() > kMaximumKeyFiles) {
    store.problems.push_back(folder + " holds " + std::to_string(names.size()) + " key files; only the first " +
                             std::to_string(kMaximumKeyFiles) + " by name are read");
    names.resize(kMaximumKeyFiles);
  }
  for (std::string& name : names) {
    TrustedKeyFile file;
    file.name = std::move(name);
    std::vector<std::uint8_t> bytes;
    std::uint64_t found = 0;
    if (!IsPlainName(file.name)) {
      file.problem = "its name is not plain ASCII";
    } else if (!ReadDeviceFile((folder + "/" + file.name).c_str(), kMaximumKeyFileBytes, bytes, found, why)) {
      file.problem = "it cannot be read: " + why;
    } else if (found > kMaximumKeyFileBytes) {
      file.problem = "it holds " + std::to_string(found) + " bytes, more than a key file may (" +
                     std::to_string(kMaximumKeyFileBytes) + ")";
    } else {
      file.bytes = std::move(bytes);
    }
    store.files.push_back(std::move(file));
  }
  return store;
}

}  // namespace platform
