// The failure of opening or reading a file: our stand-in for the dialog
// framework's file exception.
#pragma once

#include <exception>
#include <string>

namespace platform {

// A file could not be opened or read. Leaves the digest as an exception and is
// reported by the dialog framework's handling of a failed command.
class CFileException : public std::exception {
 public:
  enum Cause { none, generic, fileNotFound, badPath, accessDenied, sharingViolation, readError };

  CFileException(Cause cause, long osError, std::string fileName);

  Cause cause() const noexcept { return cause_; }
  long osError() const noexcept { return osError_; }
  const std::string& fileName() const noexcept { return fileName_; }
  // The text the framework's report shows, naming the file and the cause.
  const std::string& ErrorText() const noexcept { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  Cause cause_;
  long osError_;
  std::string fileName_;
  std::string text_;
};

}  // namespace platform
