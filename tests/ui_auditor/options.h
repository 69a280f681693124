// Where the UI tests find the program under test and build their folders.
#pragma once

#include <string>

namespace ui {

struct Options {
  std::string exe;   // DOS path of Image_Auditor.exe
  std::string work;  // DOS path of a folder the tests may fill and empty
};

// The options given on the command line (--exe=PATH --work=PATH).
const Options& GetOptions();

}  // namespace ui
