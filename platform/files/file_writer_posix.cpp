// Output files on POSIX: a temporary file beside the target, written, synced,
// then linked (nothing replaced) or renamed (replacing) into place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/files/directory_listing.h"
#include "platform/files/file_writer.h"

namespace platform {

namespace {

// Temporary files not yet committed, for the signal handlers. A slot is free
// (0), being filled or emptied by its owner (1), or armed (2): only armed
// slots are read by a handler, which may run on any thread.
struct PendingSlot {
  std::atomic<int> state{0};
  char* path = nullptr;  // kept for the next owner of the slot
  std::size_t capacity = 0;
};
constexpr std::size_t kPendingSlots = 256;
PendingSlot gPending[kPendingSlots];

// The slot now holding path, or -1 when every slot is taken (the file is then
// still removed by its owner, only not by a signal handler).
int ArmPending(const std::string& path) {
  for (std::size_t i = 0; i < kPendingSlots; ++i) {
    int expected = 0;
    if (!gPending[i].state.compare_exchange_strong(expected, 1)) continue;
    PendingSlot& slot = gPending[i];
    if (slot.capacity < path.size() + 1) {
      delete[] slot.path;
      slot.capacity = path.size() + 1 < 256 ? 256 : path.size() + 1;
      slot.path = new char[slot.capacity];
    }
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(2, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void DisarmPending(int index) {
  if (index < 0) return;
  gPending[index].state.store(1);
  gPending[index].state.store(0, std::memory_order_release);
}

extern "C" void RemovePendingAndRaise(int signal) {
  const int savedErrno = errno;
  for (PendingSlot& slot : gPending) {
    if (slot.state.load(std::memory_order_acquire) == 2) ::unlink(slot.path);
  }
  // The default action ends the process as the signal would have.
  (void)::signal(signal, SIG_DFL);
  (void)::raise(signal);
  errno = savedErrno;
}

std::atomic<const char*> gPrefix{"tz480"};
std::string gPrefixStorage;

// A name no tool recognises (it ends in "tmp") and no other writer uses.
std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  std::string name(1, '.');
  name.append(gPrefix.load()).append(1, '-').append(std::to_string(::getpid()));
  return name.append(1, '-').append(std::to_string(counter++)).append(".tmp");
}

// What stands under path: none (ENOENT), a regular file, or anything else.
WriteFailure CheckTarget(const std::string& path, bool replace, std::string& error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return WriteFailure::none;
    error = std::strerror(errno);
    return WriteFailure::system;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISLNK(st.st_mode)   ? "it is a symbolic link"
            : S_ISDIR(st.st_mode) ? "it is a folder"
                                  : "it is not a regular file";
    return WriteFailure::notRegular;
  }
  if (!replace) {
    error = std::strerror(EEXIST);
    return WriteFailure::exists;
  }
  return WriteFailure::none;
}

void SyncFolder(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);  // best effort: some file systems cannot sync a folder
  ::close(fd);
}

}  // namespace

struct OutputFile::Impl {
  std::string dir;
  std::string target;
  std::string temporary;
  bool replace = false;
  int fd = -1;
  int slot = -1;

  void Discard() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temporary.empty()) ::unlink(temporary.c_str());
    temporary.clear();
    DisarmPending(slot);
    slot = -1;
  }
};

OutputFile::OutputFile() : impl_(std::make_unique<Impl>()) {}

OutputFile::~OutputFile() { impl_->Discard(); }

WriteFailure OutputFile::Open(const std::string& dir, const std::string& name, bool replace, std::string& error) {
  impl_->Discard();
  impl_->dir = dir;
  impl_->target = JoinPath(dir, name);
  impl_->replace = replace;
  if (const WriteFailure failure = CheckTarget(impl_->target, replace, error); failure != WriteFailure::none) {
    return failure;
  }
  const std::string temporary = JoinPath(dir, TemporaryName());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return WriteFailure::system;
  }
  impl_->fd = fd;
  impl_->temporary = temporary;
  impl_->slot = ArmPending(temporary);
  return WriteFailure::none;
}

bool OutputFile::Write(std::string_view bytes, std::string& error) {
  if (impl_->fd < 0) {
    error = std::strerror(EBADF);
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(impl_->fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::strerror(n == 0 ? EIO : errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

WriteFailure OutputFile::Commit(std::string& error) {
  Impl& f = *impl_;
  if (f.fd < 0) {
    error = std::strerror(EBADF);
    return WriteFailure::system;
  }
  const auto fail = [&](WriteFailure failure, int code) {
    if (code != 0) error = std::strerror(code);
    f.Discard();
    return failure;
  };
  if (::fsync(f.fd) != 0) return fail(WriteFailure::system, errno);
  const int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) return fail(WriteFailure::system, errno);
  // Something may have come under the name since Open.
  if (const WriteFailure failure = CheckTarget(f.target, f.replace, error); failure != WriteFailure::none) {
    return fail(failure, 0);
  }
  if (f.replace) {
    if (::rename(f.temporary.c_str(), f.target.c_str()) != 0) return fail(WriteFailure::system, errno);
  } else if (::link(f.temporary.c_str(), f.target.c_str()) != 0) {
    // link() never replaces: an existing target makes it fail with EEXIST. A file system
    // without hard links (FAT on a card, for one): rename, having looked that the name is free.
    const int code = errno;
    if (code == EEXIST) return fail(WriteFailure::exists, code);
    struct stat existing {};
    if (::lstat(f.target.c_str(), &existing) == 0) return fail(WriteFailure::exists, EEXIST);
    if (::rename(f.temporary.c_str(), f.target.c_str()) != 0) return fail(WriteFailure::system, errno);
  } else {
    ::unlink(f.temporary.c_str());
  }
  f.temporary.clear();  // it is the target now
  f.Discard();
  SyncFolder(f.dir);
  return WriteFailure::none;
}

void SetTemporaryFilePrefix(std::string_view program) {
  gPrefixStorage = std::string(program);
  gPrefix.store(gPrefixStorage.c_str());
}

void InstallTemporaryFileCleanup() {
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;  // as nohup left it
    struct sigaction action {};
    action.sa_handler = RemovePendingAndRaise;
    sigemptyset(&action.sa_mask);
    (void)::sigaction(signal, &action, nullptr);
  }
}

}  // namespace platform
