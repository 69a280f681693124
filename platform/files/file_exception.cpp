// The error texts of the file exception, worded like the framework's report.
#include "platform/files/file_exception.h"

#include <utility>

namespace platform {

namespace {

// Maps each cause to a sentence naming the file; generic, and any value outside the enum, fall
// through to the unexpected-error text.
std::string TextFor(CFileException::Cause cause, const std::string& name) {
  switch (cause) {
    case CFileException::none:
      return "No error occurred while accessing " + name + ".";
    case CFileException::fileNotFound:
      return name + " was not found.";
    case CFileException::badPath:
      return name + " contains an incorrect path.";
    case CFileException::accessDenied:
      return "Access to " + name + " was denied.";
    case CFileException::sharingViolation:
      return "Sharing violation while accessing " + name + ".";
    case CFileException::readError:
      return "A read error occurred while accessing " + name + ".";
    case CFileException::generic:
      break;
  }
  return "An unexpected error occurred while accessing " + name + ".";
}

}  // namespace

// text_ is built from the members rather than the parameters because fileName has been moved from;
// members are initialized in declaration order, so fileName_ is set before text_.
CFileException::CFileException(Cause cause, long osError, std::string fileName)
    : cause_(cause), osError_(osError), fileName_(std::move(fileName)), text_(TextFor(cause_, fileName_)) {}

}  // namespace platform
