// The folder walk on Win32: a stack of folders still to list, each listed
// with the wide calls on its extended-length path, so that neither depth nor
// path length has a limit and one search handle is open at a time. Links and
// junctions (reparse points) below the root are entries, never followed.
#include <windows.h>

#include "platform/files/directory_listing.h"
#include "platform/files/folder_walk.h"
#include "platform/files/long_path_win32.h"
#include "platform/files/system_error_text_win32.h"

namespace platform {

namespace {

// Lists folder into walk, pushing its sub-folders onto pending.
void ListFolder(const std::string& folder, const std::function<bool(const std::string& name)>& wanted,
                std::vector<std::string>& pending, FolderWalk& walk) {
  const std::wstring pattern = win32::ExtendedLengthPath(JoinPath(folder, "*"));
  WIN32_FIND_DATAW entry{};
  const HANDLE find = pattern.empty() ? INVALID_HANDLE_VALUE : ::FindFirstFileW(pattern.c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE || find == nullptr) {
    const DWORD error = pattern.empty() ? ERROR_BAD_PATHNAME : ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) walk.failures.push_back({folder, win32::SystemErrorText(error)});
    return;  // ERROR_FILE_NOT_FOUND: an empty drive root
  }
  bool holds = false;
  do {
    const std::string name = win32::AnsiFromWide(entry.cFileName);
    if (name == "." || name == "..") continue;
    holds = holds || wanted(name);
    const DWORD attributes = entry.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
      pending.push_back(JoinPath(folder, name));
    }
  } while (::FindNextFileW(find, &entry));
  const DWORD error = ::GetLastError();
  ::FindClose(find);
  if (error != ERROR_NO_MORE_FILES) walk.failures.push_back({folder, win32::SystemErrorText(error)});
  if (holds) walk.folders.push_back(folder);
}

}  // namespace

FolderWalk WalkFolders(const std::string& root, const std::function<bool(const std::string& name)>& wanted) {
  FolderWalk walk;
  std::vector<std::string> pending{root};
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    ListFolder(folder, wanted, pending, walk);
  }
  return walk;
}

}  // namespace platform
