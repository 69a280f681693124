// CFile on POSIX: read-only access with deny-write sharing emulated through a
// read lease, and a read-ahead block so that small reads stay cheap.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

#include "platform/files/file.h"
#include "platform/files/long_path_posix.h"
#include "platform/files/read_ahead_block.h"

namespace platform {

namespace {

CFileException::Cause CauseOfOpenError(int error) {
  switch (error) {
    case ENOENT:
      return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return CFileException::badPath;
    case EACCES:
    case EPERM:
    case EISDIR:
      return CFileException::accessDenied;
    case ETXTBSY:
      return CFileException::sharingViolation;
    default:
      return CFileException::generic;
  }
}

// Refuses a file that someone has open for writing, as deny-write sharing does.
// Linux has no share modes. The nearest test is a read lease: the kernel
// grants F_RDLCK only while no one (this process included) has the file open
// for writing, and refuses it with EAGAIN otherwise. The lease is dropped at
// once: it only serves as that test, and holding it would make other programs'
// opens for writing wait for us. A lease needs the caller to own the file or to
// hold CAP_LEASE (root does), and some file systems do not support leases
// (EINVAL); where the kernel cannot tell us (EACCES, EINVAL, ...) the file is
// simply opened. Nothing stops another program from opening the file for
// writing after this test: Linux cannot deny that.
//
// Another program that opens the file for writing while the lease is held
// breaks it, and the kernel signals the lease holder: SIGIO unless told
// otherwise, whose default action ends the process. The break is therefore
// signalled with SIGURG, whose default action is to ignore it; and when this
// process handles SIGURG itself, no lease is taken at all, so that no signal
// the test provokes ever reaches a handler or ends the process.
constexpr int kLeaseBreakSignal = SIGURG;

bool LeaseBreakSignalIsHarmless() {
  struct sigaction current {};
  if (::sigaction(kLeaseBreakSignal, nullptr, &current) != 0) return false;
  if ((current.sa_flags & SA_SIGINFO) != 0) return false;
  return current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN;
}

bool OpenForWritingElsewhere(int fd) {
  if (!LeaseBreakSignalIsHarmless() || ::fcntl(fd, F_SETSIG, kLeaseBreakSignal) != 0) return false;
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  return errno == EAGAIN;
}

// Throws unless mode is a regular file's: a directory cannot be opened as a
// file, as on the dialog's platform, and neither can any other special file.
void RefuseAllButRegularFiles(mode_t mode, const std::string& path) {
  if (S_ISREG(mode)) return;
  throw CFileException(CFileException::accessDenied, S_ISDIR(mode) ? EISDIR : EINVAL, path);
}

}  // namespace

struct CFile::Impl {
  int fd = -1;
  ReadAheadBlock readAhead;

  ~Impl() {
    if (fd >= 0) ::close(fd);
  }

  // One read() into dest, retried when a signal interrupts it; throws on failure.
  std::size_t ReadOnce(void* dest, std::size_t count, const std::string& path) const {
    for (;;) {
      const ssize_t n = ::read(fd, dest, count);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) throw CFileException(CFileException::readError, errno, path);
    }
  }
};

CFile::CFile(const std::string& path, unsigned flags) : path_(path), impl_(std::make_unique<Impl>()) {
  if (flags != (modeRead | shareDenyWrite | typeBinary)) throw CFileException(CFileException::generic, EINVAL, path_);

  // Only regular files (or links to them) are read. A named pipe, socket or
  // device is refused like a file that cannot be opened: looked at before
  // opening, so that none is opened at all, and again through the descriptor.
  // The open itself cannot wait (O_NONBLOCK: a pipe whose other end appeared in
  // between does not make it wait for a writer); the flag is cleared once the
  // descriptor is known to be a regular file, so reads are ordinary reads.
  // A path of any length is reached through the folder holding it.
  const posix::PathAt at(path_);
  if (at.Error() != 0) throw CFileException(CauseOfOpenError(at.Error()), at.Error(), path_);
  struct stat info {};
  if (::fstatat(at.Dir(), at.Name(), &info, 0) == 0) RefuseAllButRegularFiles(info.st_mode, path_);
  impl_->fd = ::openat(at.Dir(), at.Name(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (impl_->fd < 0) {
    const int error = errno;
    throw CFileException(CauseOfOpenError(error), error, path_);
  }
  if (::fstat(impl_->fd, &info) != 0) {
    const int error = errno;
    throw CFileException(CFileException::generic, error, path_);
  }
  RefuseAllButRegularFiles(info.st_mode, path_);
  const int status = ::fcntl(impl_->fd, F_GETFL);
  if (status < 0 || ::fcntl(impl_->fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    const int error = errno;
    throw CFileException(CFileException::generic, error, path_);
  }
  if (OpenForWritingElsewhere(impl_->fd)) throw CFileException(CFileException::sharingViolation, EAGAIN, path_);
  ::posix_fadvise(impl_->fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

CFile::~CFile() = default;

std::uint32_t CFile::Read(void* buffer, std::uint32_t count) {
  return impl_->readAhead.Read(buffer, count,
                               [this](void* dest, std::size_t size) { return impl_->ReadOnce(dest, size, path_); });
}

std::uint64_t CFile::GetLength() const {
  struct stat info {};
  if (::fstat(impl_->fd, &info) != 0) throw CFileException(CFileException::generic, errno, path_);
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace platform
