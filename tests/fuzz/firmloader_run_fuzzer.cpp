// Whole FirmLoader runs on a device held in memory: the card and root entries with
// their bytes, mis1.bin, the region, FirmLoader's command line and the actions typed,
// through the terminal front end and the report, as `firmloader` runs them. After
// every run it checks what must always hold of the device and the report.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "firmloader_cli/cli_options.h"
#include "firmloader_cli/exit_status.h"
#include "firmloader_cli/program.h"
#include "platform/device/device_shared_args.h"
#include "platform/memory/memory_device_file_system.h"
#include "platform/memory/memory_device_services.h"
#include "platform/simulated/device_services_simulated.h"
#include "testing/json_check.h"
#include "tests/fuzz/fuzz_inputs.h"
#include "tests/fuzz/fuzz_support.h"
#include "updater/platform_shared_args.h"

namespace {

namespace layout = firmloader::shared_args_layout;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kRebootLine = "SetSystemPowerState reboot 0x00800000 0x00001000";

std::uint32_t Le32(const Bytes& bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The region as the input describes it: zeros with the patches laid over them.
Bytes RegionOf(const fuzzing::FirmloaderRunInput& input) {
  Bytes region(platform::kSharedArgsSize, 0);
  for (const auto& patch : input.region) {
    if (patch.offset >= region.size()) continue;
    const std::size_t n = std::min(patch.bytes.size(), region.size() - patch.offset);
    std::copy_n(patch.bytes.begin(), n, region.begin() + patch.offset);
  }
  return region;
}

// The region after the run as the run left it: the file's bytes, or in a dry run the
// bytes before with the changes the run reports laid over them.
Bytes RegionAfter(const platform::MemoryDeviceServices& device, const Bytes& before, bool dryRun) {
  if (!dryRun) return device.File(platform::kSimSharedArgsFile).value_or(Bytes());
  Bytes after = before;
  for (const platform::RegionChange& change : device.RegionChanges()) {
    FUZZ_CHECK(change.offset + change.after.size() <= after.size());
    std::copy(change.after.begin(), change.after.end(), after.begin() + static_cast<std::ptrdiff_t>(change.offset));
  }
  return after;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzing::FirmloaderRunInput input = fuzzing::DecodeFirmloaderRun(std::span(data, size));

  platform::MemoryDeviceServices device(input.dryRun);
  const Bytes regionBefore = RegionOf(input);
  if (!input.noRegion) device.SetFile(platform::kSimSharedArgsFile, regionBefore);
  device.regionWritable = !input.regionReadOnly;
  device.loseRegionAtCheck = input.loseRegionAtCheck;
  if (input.mis1Present) device.SetFile(platform::kSimMis1File, input.mis1);
  const std::string logBefore = input.restarting ? std::string(kRebootLine) + "\n" : std::string();
  if (!logBefore.empty()) device.SetFile(platform::kSimPowerLogFile, Bytes(logBefore.begin(), logBefore.end()));
  device.powerLogWritable = !input.powerLogUnwritable;

  platform::MemoryDeviceFileSystem files;
  for (std::size_t i = 0; i < input.entries.size(); ++i) {
    const auto& entry = input.entries[i];
    if (input.entryKinds[i] == 3) {
      // A key file of the device: one the run trusts, or refuses (then signatures are required of a key it lacks).
      std::string name;
      for (const char16_t unit : entry.name) name.push_back(static_cast<char>(unit));
      // A folder lists no name holding a separator or NUL.
      if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) continue;
      device.SetFile(std::string(platform::kSimTrustedKeysFolder) + "/" + name, entry.bytes);
      continue;
    }
    const auto kind = input.entryKinds[i] == 1   ? platform::MemoryDeviceFileSystem::Kind::folder
                      : input.entryKinds[i] == 2 ? platform::MemoryDeviceFileSystem::Kind::unreadable
                                                 : platform::MemoryDeviceFileSystem::Kind::regular;
    files.Add(entry.inRoot ? platform::kMemoryRootFolder : platform::kMemoryCardFolder, entry.name, entry.bytes,
              entry.length, kind);
  }
  files.faults = input.faults;

  firmloader::CliOptions options;
  options.deviceFolder = "memory";
  options.commandLine = input.commandLine;
  options.json = input.json && !input.start;
  options.dryRun = input.dryRun;
  options.start = input.start;
  std::istringstream actions(input.actions);
  std::string out, err;
  firmloader::ProgramIo io;
  io.in = &actions;
  io.out = [&](std::string_view text) { out += text; };
  io.err = [&](std::string_view text) { err += text; };
  const int status = firmloader::RunOnDevice(options, device, files, io);

  const Bytes regionAfter = RegionAfter(device, regionBefore, input.dryRun);
  const std::optional<Bytes> log = device.File(platform::kSimPowerLogFile);
  const std::string logAfter = log ? std::string(log->begin(), log->end()) : std::string();

  // A restarting device, and a start, run nothing and leave the region alone.
  if (input.restarting && !input.start) {
    FUZZ_CHECK(status == firmloader::kExitBusy);
    FUZZ_CHECK(logAfter == logBefore);
  }
  if (input.start || input.restarting) {
    FUZZ_CHECK(input.noRegion || regionAfter == regionBefore);
    FUZZ_CHECK(device.PowerRequests().empty());
    return 0;
  }

  // No byte of the region outside FirmLoader's fields changes, newLcdPanel included: the
  // run reads it and never writes it. updateFlags may only gain the quiet bit.
  const bool mapped = !input.noRegion && !input.regionReadOnly;
  if (mapped) {
    FUZZ_CHECK(regionAfter.size() == regionBefore.size());
    // FirmLoader's fields are one range: pfuFileName, then updateFlags.
    const auto ownFieldsBegin = static_cast<std::ptrdiff_t>(layout::kPfuFileName);
    const auto ownFieldsEnd = static_cast<std::ptrdiff_t>(layout::kUpdateFlags + layout::kUpdateFlagsSize);
    FUZZ_CHECK(std::equal(regionBefore.begin(), regionBefore.begin() + ownFieldsBegin, regionAfter.begin()));
    FUZZ_CHECK(std::equal(regionBefore.begin() + ownFieldsEnd, regionBefore.end(), regionAfter.begin() + ownFieldsEnd));
    const std::uint32_t flagsBefore = Le32(regionBefore, layout::kUpdateFlags);
    const std::uint32_t flagsAfter = Le32(regionAfter, layout::kUpdateFlags);
    FUZZ_CHECK((flagsAfter & ~firmloader::UPDATE_FLAG_QUIET) == (flagsBefore & ~firmloader::UPDATE_FLAG_QUIET));
    FUZZ_CHECK((flagsBefore & ~flagsAfter) == 0);
  } else if (!input.noRegion) {
    FUZZ_CHECK(device.File(platform::kSimSharedArgsFile) == regionBefore);  // never mapped, never written
  }
  const bool quietSet = mapped && (Le32(regionAfter, layout::kUpdateFlags) & firmloader::UPDATE_FLAG_QUIET) != 0 &&
                        (Le32(regionBefore, layout::kUpdateFlags) & firmloader::UPDATE_FLAG_QUIET) == 0;

  // A reboot is asked for only after an update request, and then exactly once.
  const std::vector<std::string>& requests = device.PowerRequests();
  FUZZ_CHECK(requests.empty() || requests.size() == 2);
  const bool rebooted = !requests.empty();
  if (rebooted) FUZZ_CHECK(requests.back() == kRebootLine);
  if (!input.dryRun && device.PowerRequestsRecorded()) {
    std::string expected;
    for (const std::string& request : requests) expected += request + "\n";
    FUZZ_CHECK(logAfter == expected);
  }

  // The exit status agrees with what happened.
  const bool regionUnusable = !mapped || device.RegionLost();
  if (regionUnusable) {
    FUZZ_CHECK(status == firmloader::kExitRegionUnusable);
  } else {
    FUZZ_CHECK(status == (rebooted ? firmloader::kExitUpdateRequested : firmloader::kExitNoUpdate));
  }
  if (!mapped) FUZZ_CHECK(!rebooted);

  if (!options.json) {
    FUZZ_CHECK(!out.empty() && out.back() == '\n');
    return 0;
  }
  // The report is one line of valid JSON in valid UTF-8, and says what happened.
  FUZZ_CHECK(!out.empty() && out.back() == '\n');
  const std::string_view report(out.data(), out.size() - 1);
  FUZZ_CHECK(report.find('\n') == std::string_view::npos);
  const std::string error = testing_support::JsonError(report);
  if (!error.empty()) fuzzing::Check(false, error.c_str(), __FILE__, __LINE__);
  FUZZ_CHECK(Contains(report, rebooted ? ",\"rebootRequested\":true," : ",\"rebootRequested\":false,"));
  FUZZ_CHECK(Contains(report, device.RegionLost() ? ",\"regionLost\":true" : ",\"regionLost\":false"));
  const bool quiet = report.starts_with("{\"mode\":\"quiet\"");
  // The quiet flag is set only when a quiet run accepted a package; an interactive reboot
  // follows the dialog's OK.
  if (quietSet) {
    FUZZ_CHECK(quiet && Contains(report, ",\"scanOutcome\":0,"));
    FUZZ_CHECK(Contains(report, ",\"counted\":true,\"kindName\":\"PACKAGE\""));
  }
  if (rebooted && quiet)
    FUZZ_CHECK(quietSet || (Le32(regionBefore, layout::kUpdateFlags) & firmloader::UPDATE_FLAG_QUIET) != 0);
  if (rebooted && !quiet) FUZZ_CHECK(Contains(report, ",\"result\":1}"));
  return 0;
}
