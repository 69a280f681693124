#include "platform/files/file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <string>
#include <vector>

#include "testing/test_support.h"

namespace platform {

namespace {

using testing_support::TempDir;
constexpr unsigned kFlags = CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary;

class FileTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

CFileException::Cause CauseOfOpening(const std::string& path) {
  try {
    CFile file(path, kFlags);
  } catch (const CFileException& e) {
    return e.cause();
  }
  return CFileException::none;
}

TEST(FileFlags, ReadOnlyDenyWriteBinaryIsTheFrameworksValue) { EXPECT_EQ(kFlags, 0x8020u); }

TEST_F(FileTest, ReadsEveryByteWhateverTheChunkSize) {
  // Sizes around the read-ahead block, read in chunks that do not divide it.
  const std::string bytes = testing_support::PatternBytes(3 * 256 * 1024 + 77);
  const std::string path = dir_.Write("data.bin", bytes);
  for (std::uint32_t chunk : {1u, 1000u, 1024u, 4093u, 256u * 1024u, 300u * 1024u}) {
    SCOPED_TRACE(chunk);
    CFile file(path, kFlags);
    EXPECT_EQ(file.GetLength(), bytes.size());
    std::string got;
    std::vector<char> buffer(chunk);
    while (const std::uint32_t n = file.Read(buffer.data(), chunk)) {
      ASSERT_LE(n, chunk);
      got.append(buffer.data(), n);
    }
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(file.Read(buffer.data(), chunk), 0u) << "end of file stays the end";
    EXPECT_EQ(file.GetFilePath(), path);
  }
}

TEST_F(FileTest, EmptyFileAndZeroCountReadNothing) {
  const std::string path = dir_.Write("empty", "");
  CFile file(path, kFlags);
  char c = 'x';
  EXPECT_EQ(file.Read(&c, 0), 0u);
  EXPECT_EQ(file.Read(&c, 1), 0u);
  EXPECT_EQ(file.GetLength(), 0u);
}

TEST_F(FileTest, FailuresToOpenAreFileExceptionsWithTheirCause) {
  dir_.MakeDir("NK.out");
  dir_.Write("plain", "x");
  struct Case {
    std::string path;
    CFileException::Cause cause;
  };
  const Case cases[] = {
      {dir_.Join("missing.out"), CFileException::fileNotFound},
      {dir_.Join("NK.out"), CFileException::accessDenied},
      {dir_.Join("plain") + "/below", CFileException::badPath},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CauseOfOpening(c.path), c.cause);
  }
}

TEST_F(FileTest, FileHeldOpenForWritingByAnotherProcessIsRefused) {
  const std::string path = dir_.Write("NK.out", "kernel");
  {
    testing_support::WriterHold writer(path);
    try {
      CFile file(path, kFlags);
      FAIL() << "opened a file that another process writes";
    } catch (const CFileException& e) {
      EXPECT_EQ(e.cause(), CFileException::sharingViolation);
      EXPECT_EQ(e.fileName(), path);
      EXPECT_STREQ(e.what(), ("Sharing violation while accessing " + path + ".").c_str());
    }
  }
  // Once the writer is gone the file opens again.
  EXPECT_EQ(CauseOfOpening(path), CFileException::none);
}

TEST_F(FileTest, ReadOnlyFileAndConcurrentReadersAreFine) {
  const std::string path = dir_.Write("md5cs.txt", "Kernel : x\r\n");
  testing_support::MakeReadOnly(path);
  CFile first(path, kFlags);
  CFile second(path, kFlags);
  char buffer[64];
  EXPECT_EQ(second.Read(buffer, sizeof buffer), 12u);
}

TEST(FileExceptionText, NamesTheFileAndTheCause) {
  struct Case {
    CFileException::Cause cause;
    const char* text;
  };
  const Case cases[] = {
      {CFileException::fileNotFound, "NK.out was not found."},
      {CFileException::accessDenied, "Access to NK.out was denied."},
      {CFileException::sharingViolation, "Sharing violation while accessing NK.out."},
      {CFileException::readError, "A read error occurred while accessing NK.out."},
      {CFileException::badPath, "NK.out contains an incorrect path."},
      {CFileException::generic, "An unexpected error occurred while accessing NK.out."},
  };
  for (const Case& c : cases) {
    const CFileException e(c.cause, 5, "NK.out");
    EXPECT_EQ(e.ErrorText(), c.text);
    EXPECT_STREQ(e.what(), c.text);
    EXPECT_EQ(e.osError(), 5);
  }
}

#ifndef _WIN32
TEST_F(FileTest, OnlyRegularFilesOpenAndNothingWaits) {
  // A pipe nobody writes to, a socket, devices that never end or hold nothing:
  // each is refused at once like a file that cannot be opened.
  const std::string fifo = dir_.Join("NK2.out");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string socketPath = dir_.Join("EB.out");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string zeroLink = dir_.Join("md5cs.txt");
  ASSERT_EQ(::symlink("/dev/zero", zeroLink.c_str()), 0);
  for (const std::string& path : {fifo, socketPath, zeroLink, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(CauseOfOpening(path), CFileException::accessDenied);
  }
  ::close(sock);

  // A link to a regular file is followed, and reads see the whole file.
  const std::string target = dir_.Write("real.out", "kernel");
  const std::string link = dir_.Join("NK.out");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  CFile file(link, kFlags);
  char buffer[16];
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 6u);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
}

// The check for a writer takes a lease for a moment; another program that
// opens the file for writing in that moment breaks it, and the kernel signals
// the lease holder. That signal must never end the process.
TEST_F(FileTest, AWriterOpeningTheFileDuringTheCheckNeverEndsTheProcess) {
  const std::string path = dir_.Write("NK.out", "kernel");
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    for (;;) {
      const int fd = ::open(path.c_str(), O_WRONLY);
      if (fd >= 0) ::close(fd);
    }
  }
  const pid_t reader = ::fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    for (int i = 0; i < 5000; ++i) {
      try {
        const CFile file(path, kFlags);
      } catch (const CFileException&) {
        // refused while the writer has it open: expected now and then
      }
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(reader, &status, 0), reader);
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "the reader was ended by signal " << WTERMSIG(status);
}

TEST(FileReadError, FailedReadIsAFileException) {
  // Reading this process's memory at address 0 fails with an I/O error.
  CFile file("/proc/self/mem", kFlags);
  char buffer[16];
  try {
    file.Read(buffer, sizeof buffer);
    FAIL() << "the read did not fail";
  } catch (const CFileException& e) {
    EXPECT_EQ(e.cause(), CFileException::readError);
  }
}
#endif

}  // namespace

}  // namespace platform
