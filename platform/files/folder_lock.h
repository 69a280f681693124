// An exclusive lock on a folder, among the programs that ask for it: it keeps
// out another writer of the same folder, never a reader.
#pragma once

#include <memory>
#include <string>

namespace platform {

enum class LockResult {
  locked,
  busy,         // another holder has the lock
  unavailable,  // the folder cannot be locked (the system's reason is given)
};

// Holds the lock of one folder until it is destroyed, and across any path
// that reaches the folder: two paths of one folder share one lock.
class FolderLock {
 public:
  FolderLock();
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock of dir without waiting; error holds the reason when unavailable.
  LockResult TryLock(const std::string& dir, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
