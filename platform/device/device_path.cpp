// Device paths taken apart, and searches over collected matches.
#include "platform/device/device_path.h"
#include "platform/device/device_name_match.h"

#include <algorithm>

namespace platform {
namespace {

// The prefix is compared without regard to ASCII case, so "\STORAGE CARD" also selects the card.
constexpr std::u16string_view kCardPrefix = u"\\Storage Card";

}  // namespace

bool SplitDevicePath(std::u16string_view devicePath, std::u16string_view forbidden, DevicePathParts& parts) {
  // On this early false, parts is left as it was. A later false can leave it partly filled.
  if (devicePath.empty() || devicePath[0] != u'\\') return false;
  parts = DevicePathParts{};
  std::u16string_view rest = devicePath.substr(1);
  // The prefix must end the path or be followed by a backslash, so "\Storage Cards\X" is a root
  // path whose first component is "Storage Cards".
  if (devicePath.size() >= kCardPrefix.size() &&
      EqualsIgnoreAsciiCase(devicePath.substr(0, kCardPrefix.size()), kCardPrefix) &&
      (devicePath.size() == kCardPrefix.size() || devicePath[kCardPrefix.size()] == u'\\')) {
    parts.onCard = true;
    // std::min keeps the bare prefix "\Storage Card" in range: rest becomes empty and there are no
    // components.
    rest = devicePath.substr(std::min(devicePath.size(), kCardPrefix.size() + 1));
  }
  // Each name between backslashes is one component.
  while (!rest.empty()) {
    const std::size_t cut = rest.find(u'\\');
    const std::u16string_view part = rest.substr(0, cut);
    // A doubled backslash yields an empty component and is refused. "." and ".." are refused, so
    // no path climbs out of its folder.
    if (part.empty() || part == u"." || part == u".." || part.find(u'\0') != std::u16string_view::npos ||
        part.find_first_of(forbidden) != std::u16string_view::npos) {
      return false;
    }
    parts.components.push_back(part);
    // The last component has no backslash after it. A trailing backslash leaves rest empty and
    // ends the loop without error.
    if (cut == std::u16string_view::npos) break;
    rest = rest.substr(cut + 1);
  }
  return true;
}

bool SplitSearchPath(std::u16string_view pathPattern, std::u16string_view& folderPath, std::u16string_view& pattern) {
  // "\NK*.OUT" splits at position 0: the folder is "\" and the pattern is "NK*.OUT".
  const std::size_t slash = pathPattern.rfind(u'\\');
  if (slash == std::u16string_view::npos) return false;
  const std::u16string_view folder = pathPattern.substr(0, slash + 1);
  if (folder.find_first_of(u"*?") != std::u16string_view::npos) return false;
  // The trailing backslash is dropped except when the folder is the root, which stays "\".
  folderPath = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
  pattern = pathPattern.substr(slash + 1);
  return true;
}

// Names are sorted as UTF-16 code units, so case affects the order.
std::unique_ptr<DeviceFileSearch> SearchOverMatches(std::vector<std::u16string> names, std::uint32_t& lastError) {
  if (names.empty()) {
    lastError = kErrorFileNotFound;
    return nullptr;
  }
  // Sorting makes the order independent of the order in which the folder listing returned the
  // names.
  std::sort(names.begin(), names.end());
  return std::make_unique<NameListSearch>(std::move(names), lastError);
}

bool NameListSearch::Next() {
  // Index 0 is the first match, so Next fails when the current name is the last one. The index
  // stays put and the error goes to the caller's variable through the reference.
  if (index_ + 1 >= names_.size()) {
    lastError_ = kErrorNoMoreFiles;
    return false;
  }
  ++index_;
  return true;
}

}  // namespace platform
