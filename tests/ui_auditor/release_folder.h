// Release folders for the UI tests, built with Win32 file calls: image files
// with known contents and MD5 digests, and checksum manifests.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace ui {

// A file content and its MD5 digest as Image_Auditor shows it.
struct Content {
  const char* bytes;
  const char* md5;
};

inline constexpr Content kKernel{"kernel image", "3bbdb5cd36eb367cdabdd681893606e1"};
inline constexpr Content kEboot{"eboot image", "6c730c2cfd99c6f2aa39bc33b3bb709b"};
inline constexpr Content kSboot{"sboot image", "89f0a7246709ac592819af674dbea4e1"};
inline constexpr Content kIpl{"ipl image", "ae18d95ae423114f0dea4d91fefd5837"};
inline constexpr Content kUpdater{"firmloader", "ff0c7fcdb90494918ab574ff70d798b2"};
inline constexpr Content kDownloadUpdater{"download firmloader", "0ea2356f67bf041aa7498023f2659670"};
inline constexpr Content kPackage{"firmware package", "8cbf9c57826f66fd59efa6f0eaf4a76e"};
inline constexpr Content kMergedImage{"merged image", "f4f48d23e14e3229a217fe6a86b6bf1a"};

// A digest that matches none of the contents.
inline constexpr const char* kWrongMd5 = "00000000000000000000000000000000";

// Manifest text: one "label digest" line per entry, each ending in CR LF.
std::string Manifest(std::initializer_list<std::pair<const char*, const char*>> entries);

// A release of separate images that passes: the five files (name and content) and its manifest.
const std::vector<std::pair<std::string, Content>>& SeparateFiles();
const std::string& SeparateManifest();

// A DOS path for a path given on the command line: Unix paths (from CMake) are
// mapped through Wine, DOS paths are kept.
std::string DosPath(const std::string& path);

// A folder emptied on construction; the test fills it.
class Folder {
 public:
  // Removes whatever path holds and creates it empty.
  explicit Folder(std::string path);

  const std::string& Path() const noexcept { return path_; }
  // Full path of name inside the folder.
  std::string Join(const std::string& name) const { return path_ + "\\" + name; }
  // Writes name with these bytes, replacing it.
  void Write(const std::string& name, const std::string& bytes) const;
  void Write(const std::string& name, const Content& content) const { Write(name, std::string(content.bytes)); }
  // Creates the sub-folder name.
  void MakeDir(const std::string& name) const;
  // Removes the file or (empty) folder name.
  void Remove(const std::string& name) const;

 private:
  std::string path_;
};

// Removes path and everything below it; a missing path is fine.
void RemoveTree(const std::string& path);

// Holds a file open for writing (other processes may only share it for writing too).
class WriteHold {
 public:
  explicit WriteHold(const std::string& path);
  ~WriteHold();
  WriteHold(const WriteHold&) = delete;
  WriteHold& operator=(const WriteHold&) = delete;
  bool Held() const noexcept { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes the file early.
  void Release();

 private:
  HANDLE handle_;
};

}  // namespace ui
