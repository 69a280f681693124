// fwimage: builds TZ480 image files and packages and inspects them as FirmLoader reads them.
#include <iostream>
#include <string>
#include <vector>

#include "tools/fwimage/fwimage_cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return fwtool::RunFwimageCli(args, std::cout, std::cerr);
}
