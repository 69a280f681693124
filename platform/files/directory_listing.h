// Directory listing and working directory for Image_Auditor's scans.
#pragma once

#include <memory>
#include <string>

#include "platform/files/file_source.h"

namespace platform {

// The process's current working directory (no trailing separator except at a root).
std::string CurrentDirectory();

// dir and name joined with the platform's separator ("dir\name" or "dir/name").
std::string JoinPath(const std::string& dir, const std::string& name);

// The entries of one directory, in the platform's own order, unsorted and
// unfiltered: files and directories alike, "." and ".." included where the
// platform reports them.
class DirectoryListing : public FolderListing {
 public:
  // Starts listing dir (of any length); IsOpen() tells whether that worked.
  explicit DirectoryListing(const std::string& dir);
  ~DirectoryListing() override;
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // False when the directory cannot be listed.
  bool IsOpen() const noexcept override;
  // The system's reason why the directory cannot be listed; empty when it is open.
  const std::string& ErrorText() const noexcept override;
  // Stores the next entry's name; false when no entry is left.
  bool Next(std::string& name) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
