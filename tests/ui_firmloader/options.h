// Where the UI tests find FirmLoader.exe, the drive of the simulated device and
// the folder for their records.
#pragma once

#include <string>

namespace ui_firmloader {

struct Options {
  std::wstring exe;    // DOS path of FirmLoader.exe
  std::wstring drive;  // the drive ("M:") whose root is the simulated device; the tests empty and fill it
  std::wstring work;   // DOS path of a folder for the records of the debug-line comparison
  std::wstring keys;   // DOS path of the folder of keys the openssl command made (empty: none)
};

// The options given on the command line.
const Options& GetOptions();

// A DOS path for a path given on the command line: absolute Unix paths (from CMake)
// become paths on Wine's drive Z:, DOS paths are kept.
std::wstring DosPath(const std::string& path);

}  // namespace ui_firmloader
