// Read-only file access for the checksum engine: our stand-in for the dialog
// framework's file class.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/files/file_exception.h"
#include "platform/files/file_source.h"

namespace platform {

// A file opened for reading. Only the framework's read-only, deny-write,
// binary mode is supported: other programs may read the file while it is open
// but not write it, and a file another program holds open for writing is
// refused (as far as the platform can tell, see the implementation).
class CFile : public ReadableFile {
 public:
  static constexpr unsigned modeRead = 0x0000;
  static constexpr unsigned shareDenyWrite = 0x0020;
  static constexpr unsigned typeBinary = 0x8000;

  // Opens path; flags must be modeRead | shareDenyWrite | typeBinary (0x8020). Throws CFileException.
  CFile(const std::string& path, unsigned flags);
  ~CFile() override;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Reads up to count bytes at the current position; 0 means end of file. Throws CFileException.
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  // Full path the file was opened with.
  const std::string& GetFilePath() const noexcept override { return path_; }
  // Length of the file in bytes.
  std::uint64_t GetLength() const override;

 private:
  struct Impl;  // the OS handle and the read-ahead block
  std::string path_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
