// Paths of any length on POSIX: the plain calls refuse a path of PATH_MAX
// bytes or more (ENAMETOOLONG), so such a path is reached in pieces through
// the *at() calls, holding at most two descriptors at a time.
#pragma once

#include <string>

namespace platform::posix {

// The folder holding a path's last component, as a descriptor for the *at()
// calls, and that component. A path shorter than PATH_MAX needs no
// descriptor: Dir() is AT_FDCWD and Name() the whole path.
class PathAt {
 public:
  explicit PathAt(const std::string& path);
  ~PathAt();
  PathAt(const PathAt&) = delete;
  PathAt& operator=(const PathAt&) = delete;

  // The errno of reaching the folder; 0 when Dir() and Name() can be used.
  int Error() const noexcept { return error_; }
  int Dir() const noexcept { return dir_; }
  const char* Name() const noexcept { return name_.c_str(); }

 private:
  int dir_;
  std::string name_;
  int error_ = 0;
};

// openat() of path for any length; -1 with errno set on failure.
int OpenLongPath(const std::string& path, int flags);

}  // namespace platform::posix
