// Portable parts of the test helpers, on std::filesystem.
#include "testing/test_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testing_support {

// Tries up to 100 random names. create_directory returns false when a name is already taken, and
// the loop then draws another; other filesystem errors throw.
TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / ("tz480-test-" + std::to_string(random() % 1000000000000ULL));
    if (fs::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // Every error goes into ignored, so the destructor never throws. Iteration stops at the first
  // error, and remove_all then removes what it can.
  std::error_code ignored;
  // Read-only entries must be writable again before they can go everywhere.
  for (auto it = fs::recursive_directory_iterator(path_, ignored); !ignored && it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string TempDir::Join(const std::string& name) const { return (fs::path(path_) / name).string(); }

std::string TempDir::Write(const std::string& name, std::string_view bytes) const {
  std::string full = Join(name);
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + full);
  return full;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(Join(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempDir::MakeDir(const std::string& name) const {
  std::string full = Join(name);
  fs::create_directories(full);
  return full;
}

// Each byte is the top eight bits of a 32-bit linear congruential state, stepped once per byte,
// with the seed mixed into the start. Equal size and seed always give the same bytes. Unsigned
// arithmetic wraps modulo 2^32, and size 0 gives an empty string.
std::string PatternBytes(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed * 2654435761U + 12345U;
  for (char& c : bytes) {
    x = x * 1664525U + 1013904223U;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// Removes the write bits for owner, group and others; without an error_code, a failure throws.
void MakeReadOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

}  // namespace testing_support
