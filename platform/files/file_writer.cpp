/*
 * Runs OutputFile's Open, Write and Commit in order, returning the first failure met.
 */
#include "platform/files/file_writer.h"

namespace platform {

WriteFailure WriteFileInPlace(const std::string& dir, const std::string& name, std::string_view bytes, bool replace,
                              std::string& error) {
  OutputFile file;
  if (const WriteFailure failure = file.Open(dir, name, replace, error); failure != WriteFailure::none) return failure;
  // A failed write leaves file uncommitted, so its destructor removes the temporary file.
  if (!file.Write(bytes, error)) return WriteFailure::system;
  return file.Commit(error);
}

}  // namespace platform
