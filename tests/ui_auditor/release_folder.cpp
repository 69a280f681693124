// Release folders for the UI tests.
#include "tests/ui_auditor/release_folder.h"

#include <stdexcept>

namespace ui {

// Each pair becomes one line holding the label, a space and the digest. For example, {"IPL :",
// md5} gives "IPL : " followed by the digest and CR LF. An empty list gives an empty string.
std::string Manifest(std::initializer_list<std::pair<const char*, const char*>> entries) {
  std::string text;
  for (const auto& [label, md5] : entries) {
    text += std::string(label) + " " + md5 + "\r\n";
  }
  return text;
}

// Built once, on the first call. A test writes each name with its content, and the digests match
// the lines of SeparateManifest in the same order.
const std::vector<std::pair<std::string, Content>>& SeparateFiles() {
  static const std::vector<std::pair<std::string, Content>> files = {
      {"NK.out", kKernel}, {"EB.out", kEboot}, {"SB.out", kSboot}, {"IPL.out", kIpl}, {"FirmLoader.exe", kUpdater}};
  return files;
}

const std::string& SeparateManifest() {
  static const std::string manifest = Manifest({{"Kernel :", kKernel.md5},
                                                {"EBOOT :", kEboot.md5},
                                                {"SBOOT :", kSboot.md5},
                                                {"IPL :", kIpl.md5},
                                                {"FirmLoader :", kUpdater.md5}});
  return manifest;
}

// Only a path starting with '/' is mapped; empty and DOS paths come back unchanged.
std::string DosPath(const std::string& path) {
  if (path.empty() || path[0] != '/') {
    return path;
  }
  // Wine exports the conversion from kernel32; fall back to its Z: drive.
  using ToDos = WCHAR*(CDECL*)(const char*);
  auto toDos = reinterpret_cast<ToDos>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
  if (toDos != nullptr) {
    if (WCHAR* wide = toDos(path.c_str())) {
      // The buffer is zeroed, so a failed conversion returns an empty string. Passing -1 converts
      // up to and including the terminator.
      char narrow[MAX_PATH * 4] = {};
      WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
      // The wide result lives on the process heap, so it is freed once it has been copied.
      HeapFree(GetProcessHeap(), 0, wide);
      return narrow;
    }
  }
  // Fallback example: "/tmp/w" becomes "Z:\tmp\w".
  std::string dos = "Z:" + path;
  for (char& c : dos) {
    if (c == '/') c = '\\';
  }
  return dos;
}

// Works depth first, so entries are removed before their folder. Every failure is ignored, so an
// entry that cannot be deleted leaves its parent folders in place.
void RemoveTree(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    // Clearing the attributes lets a read-only file be deleted.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    return;
  }
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      // Skips the self and parent entries, which would otherwise make the recursion endless.
      if (name != "." && name != "..") {
        RemoveTree(path + "\\" + name);
      }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(path.c_str());
}

Folder::Folder(std::string path) : path_(std::move(path)) {
  RemoveTree(path_);
  // Create the missing folders on the way.
  for (std::size_t i = path_.find('\\', 3); i != std::string::npos; i = path_.find('\\', i + 1)) {
    CreateDirectoryA(path_.substr(0, i).c_str(), nullptr);
  }
  if (!CreateDirectoryA(path_.c_str(), nullptr)) {
    throw std::runtime_error("cannot create " + path_);
  }
}

void Folder::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = Join(name);
  // Opens with no sharing and CREATE_ALWAYS, so an existing file is truncated.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw std::runtime_error("cannot create " + path);
  }
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // Closed before the check so that a throw does not leak the handle. A short write counts as a
  // failure.
  CloseHandle(file);
  if (!ok || written != bytes.size()) {
    throw std::runtime_error("cannot write " + path);
  }
}

void Folder::MakeDir(const std::string& name) const {
  // Throws when name already exists, since nothing here empties or replaces it.
  if (!CreateDirectoryA(Join(name).c_str(), nullptr)) {
    throw std::runtime_error("cannot create " + Join(name));
  }
}

void Folder::Remove(const std::string& name) const { RemoveTree(Join(name)); }

// OPEN_EXISTING means a missing file leaves the handle invalid and Held() false. The file is
// shared for reading and writing with other openers.
WriteHold::WriteHold(const std::string& path)
    : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

WriteHold::~WriteHold() { Release(); }

// Can be called more than once: the handle is reset, so the destructor does not close it again.
void WriteHold::Release() {
  if (handle_ != INVALID_HANDLE_VALUE) {
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
}

}  // namespace ui
