// Helpers for tests that build folders of files: a temporary folder removed
// again at the end, file writing, and a file held open for writing by another
// process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace testing_support {

// A fresh, empty folder under the system's temporary folder; removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Full path of the folder.
  const std::string& path() const noexcept { return path_; }
  // Full path of name inside the folder.
  std::string Join(const std::string& name) const;
  // Writes name (creating or replacing it) with these bytes; returns its full path.
  std::string Write(const std::string& name, std::string_view bytes) const;
  // The bytes of name; empty when it cannot be read.
  std::string Read(const std::string& name) const;
  // Creates the sub-folder name; returns its full path.
  std::string MakeDir(const std::string& name) const;

 private:
  std::string path_;
};

// size bytes of a fixed pattern that depends on seed (not all bytes alike).
std::string PatternBytes(std::size_t size, std::uint32_t seed = 1);

// Clears every write permission bit of path.
void MakeReadOnly(const std::string& path);

// Holds path open for writing in another process until destroyed.
class WriterHold {
 public:
  explicit WriterHold(const std::string& path);
  ~WriterHold();
  WriterHold(const WriterHold&) = delete;
  WriterHold& operator=(const WriterHold&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

#ifndef _WIN32
// Creates levels nested folders named component inside base, one in the
// other, and returns the deepest one's path, however long it grows.
std::string MakeDeepFolder(const std::string& base, std::size_t levels, const std::string& component);

// Writes name with these bytes into folder, a path of any length.
void WriteInDeepFolder(const std::string& folder, const std::string& name, std::string_view bytes);

// Runs body in a child process, as the user nobody when this process is root
// (whom permissions do not stop), and returns what body returned (0 to 255),
// or -1 when the child did not exit by itself.
int RunUnprivileged(const std::function<int()>& body);
#endif

}  // namespace testing_support
