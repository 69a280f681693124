// Writing a file so that a crash, a full disk or a signal never leaves a part
// of it under its name: the bytes go to a temporary file in the same folder,
// which is synced and then renamed into place. Only a regular file (or no file
// yet) is ever replaced; a link, folder, pipe or device under the name is
// refused, never written through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Why an output file was not written.
enum class WriteFailure {
  none,
  exists,      // the name is taken and replacing it was not asked for
  notRegular,  // the name stands for a link, folder, pipe, socket or device
  system,      // the system refused (no such folder, no permission, disk full...)
};

// One output file being written. A temporary file that was not committed is
// removed by the destructor, and by the handlers of InstallTemporaryFileCleanup
// when SIGINT or SIGTERM ends the process.
class OutputFile {
 public:
  OutputFile();
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts writing dir/name: checks what stands under the name now and creates
  // the temporary file; with replace an existing regular file will be replaced.
  WriteFailure Open(const std::string& dir, const std::string& name, bool replace, std::string& error);
  // Appends bytes to the temporary file; false with the system's reason.
  bool Write(std::string_view bytes, std::string& error);
  // Appends count zero bytes, as a hole that takes no space where the file
  // system has them; false with the system's reason.
  bool AppendZeros(std::uint64_t count, std::string& error);
  // Syncs the temporary file and moves it into place (without replace: only
  // when the name is still free); on failure the temporary file is removed.
  WriteFailure Commit(std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Writes bytes as dir/name through an OutputFile.
WriteFailure WriteFileInPlace(const std::string& dir, const std::string& name, std::string_view bytes, bool replace,
                              std::string& error);

// Names the program in its temporary files: ".PROGRAM-PID-N.tmp" (default
// "tz480"). Called once at start, before any output file is opened.
void SetTemporaryFilePrefix(std::string_view program);

// Makes SIGINT and SIGTERM (Ctrl+C and Ctrl+Break on Windows) remove every
// temporary file not yet committed before the process ends as the signal would end it.
void InstallTemporaryFileCleanup();

}  // namespace platform
