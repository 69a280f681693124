// The files the auditor's engine reads, as one interface passed by reference:
// the host's own (CFile, DirectoryListing, InspectPath) or files held in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/files/path_info.h"

namespace platform {

// A file opened for reading, positioned at its start.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to count bytes at the current position; 0 means end of file. Throws CFileException.
  virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
  // Length of the file in bytes.
  virtual std::uint64_t GetLength() const = 0;
  // Full path the file was opened with.
  virtual const std::string& GetFilePath() const noexcept = 0;
};

// The entries of one folder, "." and ".." included where the source reports them.
class FolderListing {
 public:
  virtual ~FolderListing() = default;
  // False when the folder cannot be listed.
  virtual bool IsOpen() const noexcept = 0;
  // Why the folder cannot be listed; empty when it is open.
  virtual const std::string& ErrorText() const noexcept = 0;
  // Stores the next entry's name; false when no entry is left.
  virtual bool Next(std::string& name) = 0;
};

// Where the files come from.
class FileSource {
 public:
  virtual ~FileSource() = default;
  // Opens path read only, denying writers (CFile's one mode); throws CFileException.
  virtual std::unique_ptr<ReadableFile> OpenForReading(const std::string& path) = 0;
  // Starts listing dir; IsOpen() of the result tells whether that worked.
  virtual std::unique_ptr<FolderListing> ListFolder(const std::string& dir) = 0;
  // What stands under path, looked at without opening it.
  virtual PathInfo Inspect(const std::string& path) = 0;
};

// The host's files: CFile, DirectoryListing and InspectPath.
FileSource& HostFiles();

}  // namespace platform
