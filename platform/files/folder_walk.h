// A walk through a tree of folders that finds every folder holding an entry
// of interest and names every folder it could not enter: nothing under the
// root is passed over without a word.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// A folder the walk could not list or enter, and the system's reason.
struct WalkFailure {
  std::string folder;
  std::string error;
};

struct FolderWalk {
  std::vector<std::string> folders;   // every folder holding a wanted entry, in no particular order
  std::vector<WalkFailure> failures;  // every folder that could not be listed or entered
};

// Walks root (a link to a folder is followed) and every folder under it
// (links are not followed), at any depth and path length, holding a bounded
// number of descriptors; wanted is asked about the name of every entry of
// every folder, files and folders alike.
FolderWalk WalkFolders(const std::string& root, const std::function<bool(const std::string& name)>& wanted);

}  // namespace platform
