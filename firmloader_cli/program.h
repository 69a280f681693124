// firmloader from its arguments to its exit status.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "firmloader_cli/cli_options.h"
#include "platform/device/device_file_system.h"
#include "platform/simulated/device_services_simulated.h"

namespace firmloader {

// Where the program's bytes come from and go, and what they are.
struct ProgramIo {
  std::istream* in = nullptr;                 // the user's actions
  std::function<void(std::string_view)> out;  // standard output: the dialog, the report
  std::function<void(std::string_view)> err;  // standard error: the debug output, notes, errors
  bool inTerminal = false;                    // the actions come from a terminal
  bool outTerminal = false;                   // standard output is a terminal
  bool errTerminal = false;                   // standard error is a terminal
};

// Runs firmloader with the arguments after the program name and returns its exit status
// (firmloader_cli/exit_status.h); a failed write of io.out is the caller's to report.
int RunFirmloader(const std::vector<std::string>& args, const ProgramIo& io);

// The part of RunFirmloader after the options were read and the device taken: --start, or
// one FirmLoader run on the device's services and files with its report; returns the exit
// status. Any device will do: the device folder's, or one held in memory.
int RunOnDevice(const CliOptions& options, platform::SimulatedDeviceServices& services,
                platform::DeviceFileSystem& files, const ProgramIo& io);

}  // namespace firmloader
