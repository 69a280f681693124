// The folders one image-auditor command checks.
#include "auditor_cli/folder_search.h"

#include <algorithm>

#include "auditor_cli/console.h"
#include "platform/files/directory_listing.h"
#include "platform/files/folder_walk.h"
#include "platform/files/path_info.h"
#include "verify/checksum_manifest.h"
#include "verify/entry_classification.h"
#include "verify/release_seal.h"

namespace auditor {

namespace {

// True for the names that make a folder a release folder: a manifest, or a
// file a run of either mode recognises.
bool ReleaseName(const std::string& name) {
  return ChecksumManifest::IsManifestName(name) || ClassifyEntry(name, 0).kind == EntryClass::Image ||
         ClassifyEntry(name, 1).kind == EntryClass::Image;
}

CheckTarget Failed(const std::string& shown, const std::string& error, int status = kExitNotVerified) {
  CheckTarget target;
  target.shown = shown;
  target.error = error;
  target.status = status;
  return target;
}

// The folder and the name of path, split at its last separator ("" for the current folder).
std::pair<std::string, std::string> SplitLast(const std::string& path) {
  const std::size_t slash = path.find_last_of(PathSeparators());
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

// What the argument given stands for, before any search below it.
CheckTarget Resolve(const std::string& given, const CliOptions& options) {
  const std::string absolute = AbsoluteFolder(given);
  const platform::PathInfo info = platform::InspectPath(absolute);
  const std::string shown = given.empty() ? absolute : given;
  CheckTarget target;
  target.manifestName = options.manifestName.empty() ? kDefaultManifestName : options.manifestName;
  if (info.kind == platform::PathKind::folder) {
    target.folder = absolute;
    return target;
  }

  // A manifest named instead of its folder: md5sum's habit of naming the checklist.
  const auto [parent, name] = SplitLast(given);
  const bool manifest = ChecksumManifest::IsManifestName(name);
  const bool toWrite = options.seal && info.kind == platform::PathKind::missing;
  if (manifest && (info.kind == platform::PathKind::file || toWrite)) {
    const std::string folder = AbsoluteFolder(parent);
    if (platform::InspectPath(folder).kind == platform::PathKind::folder) {
      if (options.seal && !options.manifestName.empty() && options.manifestName != name) {
        return Failed(shown, "names the manifest " + name + ", but --name gives " + options.manifestName, kExitRefused);
      }
      if (options.seal && !IsWritableManifestName(name)) {
        return Failed(shown, "cannot be written as a manifest (a name of at most 255 bytes)", kExitRefused);
      }
      target.folder = folder;
      target.notes.push_back(given + " names a manifest: " + (options.seal ? "sealing" : "verifying") + " its folder " +
                             folder);
      if (options.seal) target.manifestName = name;
      return target;
    }
  }
  switch (info.kind) {
    case platform::PathKind::file:
    case platform::PathKind::other:
      return Failed(shown, "Not a directory");
    default:
      return Failed(shown, info.error);
  }
}

// Every release folder under target's folder, and every folder that could not be searched, in sorted order.
std::vector<CheckTarget> SearchUnder(const CheckTarget& root) {
  const platform::FolderWalk walk = platform::WalkFolders(root.folder, ReleaseName);
  std::vector<CheckTarget> found;
  for (const std::string& folder : walk.folders) {
    CheckTarget target = root;
    target.folder = folder;
    found.push_back(std::move(target));
  }
  for (const platform::WalkFailure& failure : walk.failures) {
    found.push_back(Failed(failure.folder, "cannot search the folder: " + failure.error));
  }
  if (found.empty()) found.push_back(root);
  const auto path = [](const CheckTarget& t) -> const std::string& { return t.error.empty() ? t.folder : t.shown; };
  std::sort(found.begin(), found.end(), [&](const CheckTarget& a, const CheckTarget& b) { return path(a) < path(b); });
  return found;
}

}  // namespace

std::string AbsoluteFolder(const std::string& folder) {
  if (IsAbsolutePath(folder)) return folder;
  std::string current = platform::CurrentDirectory();
  if (current.empty()) current.assign(1, '.');  // an unreadable working directory: list "." anyway
  return folder.empty() ? current : platform::JoinPath(current, folder);
}

std::vector<CheckTarget> TargetsToCheck(const CliOptions& options) {
  std::vector<CheckTarget> targets;
  std::vector<std::string> identities;  // per target: the folder's identity when sealed, else empty
  const std::vector<std::string> dirs = options.folders.empty() ? std::vector<std::string>{""} : options.folders;
  for (const std::string& dir : dirs) {
    CheckTarget target = Resolve(dir, options);
    if (!target.error.empty() || !options.recursive) {
      // One folder is sealed once, by whichever path it is named.
      const std::string identity =
          options.seal && target.error.empty() ? platform::InspectPath(target.folder).identity : std::string();
      const auto seen = identity.empty() ? identities.end() : std::find(identities.begin(), identities.end(), identity);
      if (seen != identities.end()) {
        targets[static_cast<std::size_t>(seen - identities.begin())].notes.push_back(
            dir + " names this folder again: it is sealed once");
        continue;
      }
      identities.push_back(identity);
      targets.push_back(std::move(target));
      continue;
    }
    for (CheckTarget& found : SearchUnder(target)) {
      identities.emplace_back();
      targets.push_back(std::move(found));
    }
  }
  return targets;
}

}  // namespace auditor
