// firmloader: FirmLoader on a simulated device folder, with the dialog drawn as
// text on standard output and the user's actions read from standard input.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <span>
#include <system_error>

#include "common/usage_error.h"
#include "firmloader_cli/cli_options.h"
#include "firmloader_cli/run_reasons.h"
#include "firmloader_cli/run_report.h"
#include "firmloader_cli/tee_debug_output.h"
#include "firmloader_cli/terminal_front_end.h"
#include "fwimage/wide_text.h"
#include "platform/device/debug_output.h"
#include "platform/device/device_file_system_posix.h"
#include "platform/simulated/device_lock.h"
#include "platform/simulated/device_services_simulated.h"
#include "updater/firmloader_program.h"
#include "updater/platform_shared_args.h"

namespace {

constexpr const char* kProgram = "firmloader";

// Exit statuses beyond FirmLoader's own 0.
constexpr int kExitNoUpdate = 3;
constexpr int kExitRegionUnusable = 4;
constexpr int kExitCannotWrite = 74;  // sysexits EX_IOERR
constexpr int kExitBusy = 75;         // sysexits EX_TEMPFAIL

// The package name a region holds, "" without a region.
std::string PackageName(std::vector<std::uint8_t> region) {
  if (region.size() != firmloader::kPlatformSharedArgsSize) return {};
  return firmloader::PlatformSharedArgs(region.data()).PfuFileName();
}

}  // namespace

int main(int argc, char** argv) {
  firmloader::CliOptions options;
  const std::span<const char* const> args(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  if (const auto error = firmloader::ParseCliOptions(args, options)) {
    common::WriteUsageError(std::cerr, kProgram, *error);
    return common::kExitUsage;
  }
  if (options.help) {
    std::cout << firmloader::kFirmloaderHelp;
    return std::cout.flush() ? 0 : kExitCannotWrite;
  }
  if (options.version) {
    common::WriteVersion(std::cout, kProgram);
    return std::cout.flush() ? 0 : kExitCannotWrite;
  }
  const std::filesystem::path device(options.deviceFolder);
  std::error_code ec;
  if (!std::filesystem::is_directory(device, ec)) {
    common::WriteUsageError(std::cerr, kProgram, "no device folder '" + options.deviceFolder + "'");
    return common::kExitUsage;
  }

  // One run at a time on a device.
  platform::DeviceLock lock;
  std::string lockError;
  switch (lock.Acquire(options.deviceFolder, std::chrono::seconds(options.waitSeconds), lockError)) {
    case platform::DeviceLockResult::locked:
      break;
    case platform::DeviceLockResult::busy:
      std::cerr << kProgram << ": device busy\n";
      return kExitBusy;
    case platform::DeviceLockResult::failed:
      std::cerr << kProgram << ": cannot lock the device folder: " << lockError << "\n";
      return kExitRegionUnusable;
  }

  platform::SimulatedDeviceServices services(options.deviceFolder, options.dryRun);
  platform::PosixDeviceFileSystem files(device / platform::kSimStorageCardFolder, device / platform::kSimRootFolder);
  // Names from the device's files reach both streams: on a terminal their control bytes are escaped.
  platform::StderrDebugOutput stderrDebug(::isatty(STDERR_FILENO) == 1);
  firmloader::TeeDebugOutput debug(stderrDebug);
  firmloader::TerminalFrontEnd frontEnd(std::cin, std::cout, !options.json, ::isatty(STDOUT_FILENO) == 1);
  firmloader::ReasonedCandidateRecorder candidates(debug.lines);

  firmloader::FirmLoaderProgram program({services, files, debug, frontEnd, &candidates});
  candidates.Watch(program.State());
  (void)program.Run(options.commandLine);  // FirmLoader's own exit code is always 0
  const bool regionWritten = services.WriteBackRegion();

  // What the simulated device could not do, and an input limit in a JSON run.
  for (const std::string& note : services.Notes()) std::cerr << kProgram << ": " << note << "\n";
  if (options.json && frontEnd.InputLimitMessage()) {
    std::cerr << kProgram << ": " << *frontEnd.InputLimitMessage() << "\n";
  }

  const firmloader::RunSummary& summary = program.Summary();
  firmloader::RunReport report;
  report.mode = summary.mode;
  report.scanOutcome = summary.scanOutcome;
  report.errorText = std::u16string(firmloader::WideView(program.State().ErrorText));
  report.title = std::u16string(program.TitleText());
  report.messageBoxes = frontEnd.MessageBoxes();
  report.dialog = frontEnd.Dialog();
  report.candidates = candidates.candidates;
  report.candidateReasons = candidates.reasons;
  report.rebootRequested = summary.rebootRequested;
  report.rebootRecorded = summary.rebootRequested && services.PowerRequestsRecorded();
  report.dryRun = options.dryRun;
  report.regionChanges = firmloader::RegionChanges(services.RegionAsRead(), services.Region());
  report.powerRequests = services.PowerRequests();
  for (const std::u16string& line : debug.lines) report.log += line;
  std::string regionNote;
  for (const std::string& note : services.Notes()) {
    if (regionNote.empty() && note.starts_with(platform::kSimSharedArgsFile)) regionNote = note;
  }
  report.reason =
      firmloader::RunReason(report, program.State(), debug.lines, regionNote, PackageName(services.Region()));
  // A package the scan counted and its revision gate then refused carries the gate's reason too.
  for (std::size_t i = 0; i < report.candidates.size() && i < report.candidateReasons.size(); ++i) {
    if (report.candidates[i].counted && report.candidates[i].kind == firmloader::ImageKind::package &&
        report.reason.starts_with("revision gate")) {
      report.candidateReasons[i] = report.reason;
    }
  }

  if (options.json) {
    std::cout << firmloader::RunReportJson(report) << '\n';
  } else if (options.dryRun) {
    std::cout << "\nDry run: nothing was written to " << options.deviceFolder << "\n";
    for (const firmloader::RegionChange& change : report.regionChanges) {
      std::cout << "  region bytes " << change.offset << ".." << change.offset + change.before.size() - 1
                << " would change\n";
    }
    for (const std::string& request : report.powerRequests) std::cout << "  would request: " << request << "\n";
  }
  std::cout.flush();
  if (!std::cout) {
    std::cerr << kProgram << ": the report could not be written to standard output\n";
    return kExitCannotWrite;
  }

  if (summary.mode == firmloader::RunMode::stopped || !regionWritten || services.RegionWriteFailed()) {
    return kExitRegionUnusable;
  }
  return summary.rebootRequested ? 0 : kExitNoUpdate;
}
