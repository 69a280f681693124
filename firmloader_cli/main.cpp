// firmloader: FirmLoader on a simulated device folder, with the dialog drawn as
// text on standard output and the user's actions read from standard input.
#include <filesystem>
#include <iostream>
#include <span>
#include <system_error>

#include "firmloader_cli/cli_options.h"
#include "firmloader_cli/run_report.h"
#include "firmloader_cli/terminal_front_end.h"
#include "fwimage/wide_text.h"
#include "platform/device/debug_output.h"
#include "platform/device/device_file_system_posix.h"
#include "platform/simulated/device_services_simulated.h"
#include "updater/firmloader_program.h"

int main(int argc, char** argv) {
  firmloader::CliOptions options;
  const std::span<const char* const> args(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  if (const auto error = firmloader::ParseCliOptions(args, options)) {
    std::cerr << "firmloader: " << *error << "\n" << firmloader::kFirmloaderUsage;
    return 2;
  }
  if (options.help) {
    std::cout << firmloader::kFirmloaderUsage;
    return 0;
  }
  const std::filesystem::path device(options.deviceFolder);
  std::error_code ec;
  if (!std::filesystem::is_directory(device, ec)) {
    std::cerr << "firmloader: no device folder '" << options.deviceFolder << "'\n";
    return 2;
  }

  platform::SimulatedDeviceServices services(options.deviceFolder);
  platform::PosixDeviceFileSystem files(device / platform::kSimStorageCardFolder, device / platform::kSimRootFolder);
  platform::StderrDebugOutput debug;
  firmloader::TerminalFrontEnd frontEnd(std::cin, std::cout, !options.json);
  firmloader::CandidateRecorder candidates;

  firmloader::FirmLoaderProgram program({services, files, debug, frontEnd, &candidates});
  const int exitCode = program.Run(options.commandLine);

  if (options.json) {
    firmloader::RunReport report;
    report.mode = program.Summary().mode;
    report.scanOutcome = program.Summary().scanOutcome;
    report.errorText = std::u16string(firmloader::WideView(program.State().ErrorText));
    report.title = std::u16string(program.TitleText());
    report.messageBoxes = frontEnd.MessageBoxes();
    report.dialog = frontEnd.Dialog();
    report.candidates = candidates.candidates;
    report.rebootRequested = program.Summary().rebootRequested;
    std::cout << firmloader::RunReportJson(report) << std::endl;
  }
  return exitCode;
}
