// image-auditor: verifies release folders as Image_Auditor's "Show result" does.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "auditor_cli/console.h"
#include "auditor_cli/exit_status.h"
#include "auditor_cli/program.h"
#include "platform/files/file_writer.h"
#include "platform/files/standard_descriptors.h"

namespace {

bool stdoutClosed = false;  // standard output was closed at start: every byte for it is lost
int writeError = 0;         // errno of the first failed write to standard output

void WriteOut(std::string_view bytes) {
  if (bytes.empty()) return;
  if (stdoutClosed) {
    if (writeError == 0) writeError = EBADF;
    return;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() && writeError == 0) {
    writeError = errno != 0 ? errno : EIO;
  }
}

// Standard error has no one left to report its own failure to.
void WriteErr(std::string_view bytes) {
  if (!bytes.empty()) (void)std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  // No manifest written later may take the place of a closed standard stream.
  stdoutClosed = auditor::StandardOutputIsClosed();
  platform::KeepStandardDescriptorsOpen();
  platform::SetTemporaryFilePrefix("image-auditor");
  platform::InstallTemporaryFileCleanup();

  auditor::UseBinaryStandardStreams();
  auditor::ProgramIo io;
  io.out = WriteOut;
  io.err = WriteErr;
  io.terminal = auditor::StderrIsTerminal() ? &std::cerr : nullptr;
  io.processors = auditor::ProcessorsAvailable();
  const int status = auditor::RunImageAuditor(std::vector<std::string>(argv + 1, argv + argc), io);

  // The report counts only once it is written: a full disk or a closed stdout is an error.
  errno = 0;
  if (!stdoutClosed && std::fflush(stdout) != 0 && writeError == 0) writeError = errno != 0 ? errno : EIO;
  if (!stdoutClosed && std::ferror(stdout) != 0 && writeError == 0) writeError = EIO;
  if (writeError != 0) {
    WriteErr(std::string("image-auditor: cannot write the report: ") + std::strerror(writeError) + "\n");
    return auditor::kExitOutput;
  }
  return status;
}
