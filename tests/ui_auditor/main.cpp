// UI automation of Image_Auditor under Wine. Usage:
//   ui_auditor_tests --exe=PATH --work=PATH [--shots=PATH] [GoogleTest options]
// PATH may be a Unix path (mapped through Wine) or a DOS path. With --shots
// the screenshot scenario runs (see screenshots.sh).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/ui_auditor/options.h"
#include "tests/ui_auditor/release_folder.h"

namespace ui {
namespace {
Options options;
}  // namespace

const Options& GetOptions() { return options; }

}  // namespace ui

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--exe=", 0) == 0) {
      ui::options.exe = ui::DosPath(arg.substr(6));
    } else if (arg.rfind("--work=", 0) == 0) {
      ui::options.work = ui::DosPath(arg.substr(7));
    } else if (arg.rfind("--shots=", 0) == 0) {
      ui::options.shots = ui::DosPath(arg.substr(8));
    } else {
      (void)std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  if (ui::options.exe.empty() || ui::options.work.empty()) {
    (void)std::fprintf(stderr, "usage: %s --exe=PATH --work=PATH [--shots=PATH] [GoogleTest options]\n", argv[0]);
    return 2;
  }
  return RUN_ALL_TESTS();
}
