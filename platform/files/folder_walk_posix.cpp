// The folder walk on POSIX: the C library's fts, which changes into each
// folder rather than holding one descriptor per level, and so reaches any
// depth and any path length within its own limit of 64 KiB (beyond which it
// stops with an error, reported like any folder it cannot enter).
#include <fts.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/files/folder_walk.h"

namespace platform {

FolderWalk WalkFolders(const std::string& root, const std::function<bool(const std::string& name)>& wanted) {
  FolderWalk walk;
  std::string rootPath = root;
  char* const roots[] = {rootPath.data(), nullptr};
  // Physical: links are entries, never followed (the root itself is). Every
  // entry is looked at (no FTS_NOSTAT): without that, a folder that can be read
  // but not entered, and holds no folder, would be passed over without an error.
  FTS* const fts = ::fts_open(roots, FTS_PHYSICAL | FTS_COMFOLLOW, nullptr);
  if (fts == nullptr) {
    walk.failures.push_back({root, std::strerror(errno)});
    return walk;
  }
  errno = 0;
  for (FTSENT* entry = ::fts_read(fts); entry != nullptr; entry = ::fts_read(fts)) {
    const std::string path(entry->fts_path, entry->fts_pathlen);
    switch (entry->fts_info) {
      case FTS_DNR:  // a folder that cannot be read
      case FTS_ERR:  // a folder that cannot be entered, or a path too long for fts
        walk.failures.push_back({path, std::strerror(entry->fts_errno)});
        break;
      case FTS_NS:  // an entry that cannot be looked at (a folder not searchable above it)
        if (entry->fts_level == 0) walk.failures.push_back({path, std::strerror(entry->fts_errno)});
        break;
      case FTS_DP:  // a folder again, after everything in it
        if (entry->fts_errno != 0) {
          walk.failures.push_back({path, std::strerror(entry->fts_errno)});  // listed, but not entered
        } else if (entry->fts_number != 0) {
          walk.folders.push_back(path);
        }
        break;
      default:
        break;
    }
    // Each entry once (a folder is met twice: before and after its content).
    if (entry->fts_level > 0 && entry->fts_info != FTS_DP && wanted(entry->fts_name)) {
      entry->fts_parent->fts_number = 1;
    }
    errno = 0;
  }
  if (errno != 0) walk.failures.push_back({root, std::strerror(errno)});
  ::fts_close(fts);
  return walk;
}

}  // namespace platform
