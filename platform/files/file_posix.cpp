// CFile on POSIX: read-only access with deny-write sharing emulated through a
// read lease, and a read-ahead block so that small reads stay cheap.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/files/file.h"
#include "platform/files/read_ahead_block.h"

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
bool OpenForWritingElsewhere(int fd) {
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  return errno == EAGAIN;
}

}  // namespace

struct CFile::Impl {
  int fd = -1;
  platform::ReadAheadBlock readAhead;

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

  impl_->fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (impl_->fd < 0) {
    const int error = errno;
    throw CFileException(CauseOfOpenError(error), error, path_);
  }
  struct stat info {};
  if (::fstat(impl_->fd, &info) != 0) {
    const int error = errno;
    throw CFileException(CFileException::generic, error, path_);
  }
  // A directory cannot be opened as a file, as on the dialog's platform.
  if (S_ISDIR(info.st_mode)) throw CFileException(CFileException::accessDenied, EISDIR, path_);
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
