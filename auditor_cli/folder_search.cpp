// The folders one image-auditor command verifies.
#include "auditor_cli/folder_search.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "auditor_cli/console.h"
#include "platform/files/directory_listing.h"
#include "verify/checksum_manifest.h"

namespace auditor {

namespace {

// True when dir holds an entry with a manifest name.
bool HoldsManifest(const std::string& dir) {
  platform::DirectoryListing listing(dir);
  for (std::string name; listing.Next(name);) {
    if (ChecksumManifest::IsManifestName(name)) return true;
  }
  return false;
}

// Adds every folder below dir that holds a manifest to found. Links to folders
// are neither followed nor listed; a folder that cannot be listed adds nothing
// of its own below it, and the others are still searched.
void AddReleaseFoldersBelow(const std::filesystem::path& dir, std::vector<std::string>& found) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code entryError;
    if (it->is_symlink(entryError) || !it->is_directory(entryError)) continue;
    if (HoldsManifest(it->path().string())) found.push_back(it->path().string());
    AddReleaseFoldersBelow(it->path(), found);
  }
}

// Every folder under root (root included) that holds a manifest, sorted.
std::vector<std::string> ReleaseFoldersUnder(const std::string& root) {
  std::vector<std::string> found;
  if (HoldsManifest(root)) found.push_back(root);
  AddReleaseFoldersBelow(std::filesystem::path(root), found);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::string AbsoluteFolder(const std::string& folder) {
  if (IsAbsolutePath(folder)) return folder;
  std::string current = platform::CurrentDirectory();
  if (current.empty()) current.assign(1, '.');  // an unreadable working directory: list "." anyway
  return folder.empty() ? current : platform::JoinPath(current, folder);
}

std::vector<std::string> FoldersToVerify(const std::vector<std::string>& given, bool recursive) {
  std::vector<std::string> folders;
  const std::vector<std::string> dirs = given.empty() ? std::vector<std::string>{""} : given;
  for (const std::string& dir : dirs) {
    const std::string absolute = AbsoluteFolder(dir);
    std::vector<std::string> under;
    if (recursive) under = ReleaseFoldersUnder(absolute);
    if (under.empty()) under.push_back(absolute);
    folders.insert(folders.end(), under.begin(), under.end());
  }
  return folders;
}

}  // namespace auditor
