// What a path names, looked at without opening it: for checking arguments
// before a folder is verified or sealed.
#pragma once

#include <string>

namespace platform {

// What stands under a path (links followed).
enum class PathKind {
  missing,  // nothing: no such file or folder
  folder,
  file,     // a regular file
  other,    // a device, pipe or socket
  unknown,  // the system could not tell (the reason is in PathInfo::error)
};

struct PathInfo {
  PathKind kind = PathKind::unknown;
  // Equal for two paths of the same file or folder, whatever way they reach it; empty unless found.
  std::string identity;
  // The system's reason for missing and unknown.
  std::string error;
};

// Looks at path, of any length.
PathInfo InspectPath(const std::string& path);

}  // namespace platform
