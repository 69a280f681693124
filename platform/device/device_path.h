// Pieces shared by the device file-system implementations: taking a device
// path apart and walking the matches a search collected.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/device_file_system.h"

namespace platform {

// A device path taken apart: the device folder it starts in and the names below it.
struct DevicePathParts {
  bool onCard = false;                          // "\Storage Card\..." rather than "\..."
  std::vector<std::u16string_view> components;  // views into the path that was split
};

// Splits "\Storage Card\A\B" (card prefix matched case-insensitively) or "\A\B".
// False for a path the device cannot name: not rooted, an empty, "." or ".."
// component, or a component holding a NUL or one of the characters in forbidden.
bool SplitDevicePath(std::u16string_view devicePath, std::u16string_view forbidden, DevicePathParts& parts);

// Splits the path of a search, "\Storage Card\NK*.OUT", into its folder path without
// the final backslash ("\Storage Card", or "\" for the root) and the name pattern.
// False when there is no backslash or the folder part holds a wildcard.
bool SplitSearchPath(std::u16string_view pathPattern, std::u16string_view& folderPath, std::u16string_view& pattern);

// A search over matches collected up front, positioned on the first one.
class NameListSearch : public DeviceFileSearch {
 public:
  // names must not be empty; lastError receives 18 when Next finds no more.
  NameListSearch(std::vector<std::u16string> names, std::uint32_t& lastError)
      : names_(std::move(names)), lastError_(lastError) {}
  const std::u16string& Name() const override { return names_[index_]; }
  bool Next() override;

 private:
  std::vector<std::u16string> names_;
  std::size_t index_ = 0;
  std::uint32_t& lastError_;
};

// The search over the collected matches, sorted by name (a reproducible order);
// null with last error 2 when nothing matched.
std::unique_ptr<DeviceFileSearch> SearchOverMatches(std::vector<std::u16string> names, std::uint32_t& lastError);

}  // namespace platform
