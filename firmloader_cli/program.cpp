// firmloader from its arguments to its exit status: the options, the device's
// lock and state, one FirmLoader run on the simulated device, the report.
#include "firmloader_cli/program.h"

#include <chrono>
#include <filesystem>
#include <span>
#include <sstream>
#include <system_error>

#include "common/usage_error.h"
#include "firmloader_cli/cli_options.h"
#include "firmloader_cli/exit_status.h"
#include "firmloader_cli/run_reasons.h"
#include "firmloader_cli/run_report.h"
#include "firmloader_cli/tee_debug_output.h"
#include "firmloader_cli/terminal_front_end.h"
#include "fwimage/wide_text.h"
#include "platform/device/device_file_system_posix.h"
#include "platform/simulated/device_lock.h"
#include "platform/simulated/device_services_simulated.h"
#include "updater/firmloader_program.h"

namespace firmloader {
namespace {

// Prefix of every error and usage message, and the name given to WriteVersion.
constexpr const char* kProgram = "firmloader";

// Returns kExitUsage so that callers can write "return UsageError(...)".
int UsageError(const ProgramIo& io, std::string_view message) {
  std::ostringstream text;
  common::WriteUsageError(text, kProgram, message);
  io.err(text.str());
  return kExitUsage;
}

// Writes "firmloader: message" and a newline to standard error.
void Error(const ProgramIo& io, const std::string& message) { io.err(std::string(kProgram) + ": " + message + "\n"); }

// --start: the device that restarts after a run's reboot request has started again.
int StartDevice(platform::SimulatedDeviceServices& services, const CliOptions& options, const ProgramIo& io) {
  // A running device has nothing to record, and that still ends with status 0.
  if (!services.Restarting()) {
    io.out("the device is running: no start to record\n");
    return kExitUpdateRequested;
  }
  // A dry run only reports; power.log is left as it is.
  if (options.dryRun) {
    io.out("dry run: the start of the device would be recorded in power.log\n");
    return kExitUpdateRequested;
  }
  std::string why;
  // RecordStart gives its reason in why when it fails, and the failure ends with kExitCannotWrite
  // (74).
  if (!services.RecordStart(why)) {
    Error(io, std::string(platform::kSimPowerLogFile) + ": the start cannot be recorded: " + why);
    return kExitCannotWrite;
  }
  io.out("the device has started: power.log records it, and runs may use the device again\n");
  return kExitUpdateRequested;
}

// The report of a finished run.
RunReport ReportOf(const FirmLoaderProgram& program, const platform::SimulatedDeviceServices& services,
                   const TerminalFrontEnd& frontEnd, const ScanRecorder& recorder, const TeeDebugOutput& debug,
                   bool dryRun) {
  const RunSummary& summary = program.Summary();
  RunReport report;
  report.mode = summary.mode;
  report.scanOutcome = summary.scanOutcome;
  report.errorText = std::u16string(WideView(program.State().ErrorText));
  report.title = std::u16string(program.TitleText());
  report.messageBoxes = frontEnd.MessageBoxes();
  report.dialog = frontEnd.Dialog();
  report.candidates = recorder.candidates;
  report.scanRefusals = recorder.scanRefusals;
  report.signaturesRequired = program.Signatures().required;
  report.trustedKeys = program.Signatures().keys.Fingerprints();
  report.keyNotes = program.Signatures().notes;
  report.rebootRequested = summary.rebootRequested;
  // A reboot counts as recorded only when the run asked for one and the services recorded power
  // requests.
  report.rebootRecorded = summary.rebootRequested && services.PowerRequestsRecorded();
  report.regionUnusable = summary.regionUnusable;
  report.regionLost = services.RegionLost();
  // Only the first note about the shared-arguments file becomes regionNote; later ones are still
  // written by RunOnDevice.
  for (const std::string& note : services.Notes()) {
    if (report.regionNote.empty() && note.starts_with(platform::kSimSharedArgsFile)) report.regionNote = note;
  }
  report.dryRun = dryRun;
  // Once the region is lost, no list of changes to it is reported.
  if (!report.regionLost) report.regionChanges = services.RegionChanges();
  report.powerRequests = services.PowerRequests();
  report.log = debug.log;
  return report;
}

}  // namespace

// argv holds pointers into args, which lives for the whole call, so the pointers stay valid while
// ParseCliOptions reads them.
int RunFirmloader(const std::vector<std::string>& args, const ProgramIo& io) {
  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  CliOptions options;
  // --help is checked before --version, so "--help --version" prints the help and returns 0.
  if (const auto error = ParseCliOptions(argv, options)) return UsageError(io, *error);
  if (options.help) {
    io.out(HelpText());
    return 0;
  }
  if (options.version) {
    std::ostringstream text;
    common::WriteVersion(text, kProgram);
    io.out(text.str());
    return 0;
  }
  // --start only records the device's start, so --cmdline and --json are rejected with it;
  // --dry-run and --wait may go with it.
  if (options.start && (!options.commandLine.empty() || options.json)) {
    return UsageError(io, "option '--start' takes no '--cmdline' or '--json'");
  }
  std::error_code ec;
  // The error_code overload does not throw: a missing path, or one that cannot be examined, counts
  // as no directory and is a usage error.
  if (!std::filesystem::is_directory(options.deviceFolder, ec)) {
    return UsageError(io, "no device folder '" + options.deviceFolder + "'");
  }

  // One run at a time on a device; without a region file nothing can be changed, and the
  // run says why itself.
  platform::DeviceLock lock;
  std::string lockWhy;
  // The wait is at most waitSeconds. Only busy ends the run here; any other result of Acquire goes
  // on to the run.
  if (lock.Acquire(options.deviceFolder, std::chrono::seconds(options.waitSeconds), lockWhy) ==
      platform::DeviceLockResult::busy) {
    Error(io, "device busy");
    return kExitBusy;
  }

  // The lock is declared before services and files, so it lives through the whole RunOnDevice
  // call. Both file trees lie under the device folder.
  platform::SimulatedDeviceServices services(options.deviceFolder, options.dryRun);
  const std::filesystem::path device(options.deviceFolder);
  platform::PosixDeviceFileSystem files(device / platform::kSimStorageCardFolder, device / platform::kSimRootFolder);
  return RunOnDevice(options, services, files, io);
}

int RunOnDevice(const CliOptions& options, platform::SimulatedDeviceServices& services,
                platform::DeviceFileSystem& files, const ProgramIo& io) {
  // --start comes before the restarting check, since recording a restarting device's start is what
  // --start is for.
  if (options.start) return StartDevice(services, options, io);
  if (services.Restarting()) {
    Error(io, "the device is restarting after the reboot a run asked for; nothing was changed (" +
                  std::string(kProgram) + " --start records its start)");
    return kExitBusy;
  }

  // The debug output, front end and recorder are built before the program, which is given all of
  // them. The front end draws only without --json, so a JSON run's standard output holds just the
  // report line.
  TeeDebugOutput debug(io.err, io.errTerminal);
  TerminalFrontEnd frontEnd(*io.in, io.out, {!options.json, io.outTerminal, io.inTerminal});
  ScanRecorder recorder;
  FirmLoaderProgram program({services, files, debug, frontEnd, &recorder, &services});
  (void)program.Run(options.commandLine);  // FirmLoader's own exit code is always 0

  // What the simulated device could not do, and an input limit in a JSON run.
  for (const std::string& note : services.Notes()) Error(io, note);
  // The input limit's message goes to standard error only in a JSON run.
  if (options.json && frontEnd.InputLimitMessage()) Error(io, *frontEnd.InputLimitMessage());

  // The report is built after the notes are written, from the state the run left.
  const RunReport report = ReportOf(program, services, frontEnd, recorder, debug, options.dryRun);
  if (options.json) {
    io.out(RunReportJson(report) + "\n");
  } else {
    if (options.dryRun) {
      io.out("\nDry run: nothing was written to " + options.deviceFolder + "\n");
      for (const platform::RegionChange& change : report.regionChanges) {
        // The range is inclusive: a change at offset 1504 with 4 bytes before it prints
        // "1504..1507".
        io.out("  region bytes " + std::to_string(change.offset) + ".." +
               std::to_string(change.offset + change.before.size() - 1) + " would change\n");
      }
      for (const std::string& request : report.powerRequests) io.out("  would request: " + request + "\n");
    }
    io.out(SummaryLine(report) + "\n");
  }

  // An unusable region takes precedence over a reboot request; otherwise the status is 0 with a
  // reboot request and 3 without one.
  if (report.regionUnusable) return kExitRegionUnusable;
  return report.rebootRequested ? kExitUpdateRequested : kExitNoUpdate;
}

}  // namespace firmloader
