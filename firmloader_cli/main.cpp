// firmloader: FirmLoader on a simulated device folder, with the dialog drawn as
// text on standard output and the user's actions read from standard input.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "firmloader_cli/exit_status.h"
#include "firmloader_cli/program.h"
#include "platform/files/standard_descriptors.h"

namespace {

int writeError = 0;  // errno of the first failed write to standard output

// Written and flushed at once: the dialog must show before the next action is read.
void WriteOut(std::string_view bytes) {
  errno = 0;
  if ((std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) &&
      writeError == 0) {
    writeError = errno != 0 ? errno : EIO;
  }
}

// Standard error has no one left to report its own failure to.
void WriteErr(std::string_view bytes) {
  (void)std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  (void)std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  platform::KeepStandardDescriptorsOpen();
  // A reader that went away is a write error (EPIPE), not the end of the process.
  (void)std::signal(SIGPIPE, SIG_IGN);

  firmloader::ProgramIo io;
  io.in = &std::cin;
  io.out = WriteOut;
  io.err = WriteErr;
  io.inTerminal = ::isatty(STDIN_FILENO) == 1;
  io.outTerminal = ::isatty(STDOUT_FILENO) == 1;
  io.errTerminal = ::isatty(STDERR_FILENO) == 1;
  const int status = firmloader::RunFirmloader(std::vector<std::string>(argv + 1, argv + argc), io);

  // The report counts only once it is written: a full disk or a closed stdout is an error.
  if (std::ferror(stdout) != 0 && writeError == 0) writeError = EIO;
  if (writeError != 0) {
    WriteErr(std::string("firmloader: the report could not be written to standard output: ") +
             std::strerror(writeError) + "\n");
    return firmloader::kExitCannotWrite;
  }
  return status;
}
