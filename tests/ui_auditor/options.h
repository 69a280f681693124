// Where the UI tests find the program under test and build their folders.
#pragma once

#include <string>

namespace ui {

struct Options {
  std::string exe;    // DOS path of Image_Auditor.exe
  std::string work;   // DOS path of a folder the tests may fill and empty
  std::string shots;  // DOS path of the folder for screenshots; empty: no screenshots
};

// The options given on the command line (--exe=PATH --work=PATH [--shots=PATH]).
const Options& GetOptions();

}  // namespace ui
