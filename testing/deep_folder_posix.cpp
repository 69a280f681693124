// Folders deeper than the plain calls reach, built through the *at() calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "testing/test_support.h"

namespace testing_support {

namespace {

// A descriptor of folder, reached one component at a time.
int OpenFolder(const std::string& folder) {
  // Starts at "/" for an absolute path and at the working folder otherwise, so each openat below
  // takes one short component and no call sees the whole long path.
  int fd = ::open(folder.front() == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t start = 0; fd >= 0 && start < folder.size();) {
    std::size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    // Empty components from doubled or trailing slashes are skipped; for example "a//b/" opens
    // only a and b.
    if (end > start) {
      const int next = ::openat(fd, folder.substr(start, end - start).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = next;
    }
    start = end + 1;
  }
  if (fd < 0) throw std::runtime_error("cannot open the folder " + folder.substr(0, 80) + "...");
  return fd;
}

}  // namespace

// Returns base with levels copies of component joined by "/"; for example base "/t", 2 levels and
// "d" give "/t/d/d". Each level is made relative to the one above it.
std::string MakeDeepFolder(const std::string& base, std::size_t levels, const std::string& component) {
  int fd = OpenFolder(base);
  std::string path = base;
  for (std::size_t i = 0; i < levels; ++i) {
    if (::mkdirat(fd, component.c_str(), 0755) != 0) {
      ::close(fd);
      throw std::runtime_error("cannot create level " + std::to_string(i) + " under " + base);
    }
    const int next = ::openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = next;
    if (fd < 0) throw std::runtime_error("cannot enter level " + std::to_string(i) + " under " + base);
    path += "/" + component;
  }
  ::close(fd);
  return path;
}

void WriteInDeepFolder(const std::string& folder, const std::string& name, std::string_view bytes) {
  const int dir = OpenFolder(folder);
  const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ::close(dir);
  if (fd < 0) throw std::runtime_error("cannot create " + name + " in a deep folder");
  // A single write must take all the bytes; a short write counts as a failure and is not retried.
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  if (!written) throw std::runtime_error("cannot write " + name + " in a deep folder");
}

}  // namespace testing_support
