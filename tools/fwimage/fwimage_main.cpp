// fwimage: builds TZ480 image files and packages and inspects them as FirmLoader reads them.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/file_writer.h"
#include "platform/files/standard_descriptors.h"
#include "tools/fwimage/fwimage_cli.h"

int main(int argc, char** argv) {
  platform::KeepStandardDescriptorsOpen();
  platform::SetTemporaryFilePrefix("fwimage");
  platform::InstallTemporaryFileCleanup();
  std::ostringstream report;
  const int status = fwtool::RunFwimageCli(std::vector<std::string>(argv + 1, argv + argc), report, std::cerr);
  return fwtool::DeliverReport(report.str(), stdout, std::cerr, status);
}
