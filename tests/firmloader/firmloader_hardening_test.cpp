// `firmloader` on devices a careless or hostile user prepared: special files in
// place of the device's files and packages, a second run on the same device,
// input that never ends, a report that cannot be written, a dry run; and the
// reasons the report gives for a refusal.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <stdexcept>
#include <thread>

#include "platform/simulated/device_lock.h"
#include "platform/simulated/device_services_simulated.h"
#include "testing/test_device.h"
#include "tests/firmloader/process_runner.h"
#include "updater/platform_shared_args.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using updater_testing::FullPackage;
using updater_testing::TestDevice;
namespace layout = firmloader::shared_args_layout;

e2e::ProcessResult Firmloader(const TestDevice& device, const std::vector<std::string>& extra,
                              const std::string& input = "", const e2e::Redirects& redirects = {}) {
  std::vector<std::string> args = {"--device", device.path()};
  args.insert(args.end(), extra.begin(), extra.end());
  return e2e::RunProcess(FIRMLOADER_PROGRAM, args, input, redirects);
}

// Every file of a folder (recursively) with its bytes, or its kind for anything but a regular file.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_symlink()) {
      files[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
      files[name] = "(not a regular file)";
    }
  }
  return files;
}

// The region as a quiet run asking for name leaves it on a fresh device.
std::vector<std::uint8_t> QuietRegion(std::vector<std::uint8_t> region, const std::string& name, bool update) {
  std::fill_n(region.begin() + layout::kPfuFileName, layout::kPfuFileNameSize, 0);
  std::copy(name.begin(), name.end(), region.begin() + layout::kPfuFileName);
  if (update) region[layout::kUpdateFlags + 1] |= 0x40;
  return region;
}

// Each of the device's files, and a package, as a pipe, a folder or a symbolic link: the run
// ends (no hang), and the file counts as one that cannot be opened.
TEST(FirmloaderSpecialFiles, NeverOpenedAndCountedAsFilesThatCannotBeOpened) {
  enum class Kind { pipe, folder, link };
  struct Case {
    const char* file;  // in the device folder
    Kind kind;
    int exitCode;
    std::string outcome;  // in the JSON report
  };
  const Case cases[] = {
      {"shared_args.bin", Kind::pipe, 4, R"("mode":null)"},
      {"shared_args.bin", Kind::folder, 4, R"("mode":null)"},
      {"shared_args.bin", Kind::link, 4, R"("mode":null)"},
      {"mis1.bin", Kind::pipe, 0, R"("scanOutcomeName":"ERR_NONE")"},
      {"mis1.bin", Kind::folder, 0, R"("scanOutcomeName":"ERR_NONE")"},
      {"mis1.bin", Kind::link, 0, R"("scanOutcomeName":"ERR_NONE")"},
      {"power.log", Kind::pipe, 0, R"("rebootRequested":true,"rebootRecorded":false)"},
      {"power.log", Kind::folder, 0, R"("rebootRequested":true,"rebootRecorded":false)"},
      {"power.log", Kind::link, 0, R"("rebootRequested":true,"rebootRecorded":false)"},
      {"storage_card/TZ480.PFU", Kind::pipe, 3, R"("resultBits":["CHK_ACCESS"])"},
      {"storage_card/TZ480.PFU", Kind::folder, 3, R"("resultBits":["CHK_ACCESS"])"},
  };
  for (const Case& c : cases) {
    const char* kindName = c.kind == Kind::pipe ? "pipe" : c.kind == Kind::folder ? "folder" : "link";
    SCOPED_TRACE(std::string(c.file) + " as a " + kindName);
    TestDevice device;
    device.AddPackageToCard("TZ480.PFU");
    device.WriteMis1();
    const std::string path = device.Join(c.file);
    const std::string target = device.Join("elsewhere");
    if (fs::exists(path)) fs::copy_file(path, target);
    fs::remove(path);
    if (c.kind == Kind::pipe) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    }
    if (c.kind == Kind::folder) fs::create_directory(path);
    if (c.kind == Kind::link) fs::create_symlink(fs::exists(target) ? target : device.Join("power.target"), path);
    const auto before = Snapshot(device.path());

    const e2e::ProcessResult r = Firmloader(device, {"--cmdline", "-q TZ480.PFU", "--json"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_THAT(r.out, HasSubstr(c.outcome));
    if (std::string(c.file) == "mis1.bin") {
      EXPECT_THAT(r.err, HasSubstr("CreateFile('MIS1:') Failed!"));
    }
    if (std::string(c.file) == "power.log") {
      EXPECT_THAT(r.err, HasSubstr("firmloader: power.log: "));
    }
    if (std::string(c.file) == "shared_args.bin") {
      EXPECT_EQ(Snapshot(device.path()), before);  // nothing changed, a link's target included
    }
  }
}

TEST(FirmloaderDryRun, WritesNothingAndReportsWhatWouldChange) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  device.WriteMis1();
  const auto before = Snapshot(device.path());
  const e2e::ProcessResult r = Firmloader(device, {"--cmdline", "-q TZ480.PFU", "--json", "--dry-run"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Snapshot(device.path()), before);
  EXPECT_THAT(r.out, HasSubstr(R"("rebootRequested":true,"rebootRecorded":false,"reason":null,"dryRun":true,)"));
  // "TZ480.PFU" over the pattern bytes, then the rest of the name cleared, and 0x4000 in updateFlags.
  EXPECT_THAT(r.out, HasSubstr(R"({"offset":1504,"old":")"));
  EXPECT_THAT(r.out, HasSubstr(R"({"offset":1765,"old":"00","new":"40"}])"));
  EXPECT_THAT(r.out, HasSubstr(R"("powerRequests":["KernelIoControl IOCTL_HAL_PRE_REBOOT 1",)"
                               R"("SetSystemPowerState reboot 0x00800000 0x00001000"])"));

  const e2e::ProcessResult human = Firmloader(device, {"--dry-run"}, "ok\nyes\n");
  EXPECT_EQ(human.exitCode, 0);
  EXPECT_EQ(Snapshot(device.path()), before);
  EXPECT_THAT(human.out, HasSubstr("would request: SetSystemPowerState reboot 0x00800000 0x00001000\n"));
}

TEST(FirmloaderLock, SecondRunWaitsThenEndsBusyHavingChangedNothing) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  const auto before = Snapshot(device.path());
  platform::DeviceLock held;
  std::string why;
  ASSERT_EQ(held.Acquire(device.path(), std::chrono::milliseconds(0), why), platform::DeviceLockResult::locked);

  const auto start = std::chrono::steady_clock::now();
  const e2e::ProcessResult r = Firmloader(device, {"--cmdline", "-q TZ480.PFU", "--wait", "1"});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(r.exitCode, 75);
  EXPECT_EQ(r.err, "firmloader: device busy\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Snapshot(device.path()), before);
}

// Pairs of quiet runs with different names at once on one device: one run after the other,
// never a mixture. The one that names the package requests the update and the reboot; when it
// comes first, the restarting device runs nothing more, and when it comes second, its request
// replaces the other's name. Either way the region holds its request. (bench/firmloader_concurrency
// runs 500 pairs, FirmLoader.exe's among them.)
TEST(FirmloaderLock, ConcurrentRunsLeaveTheRegionOfOneRunAfterTheOther) {
  constexpr int kPairs = 8;
  for (int pair = 0; pair < kPairs; ++pair) {
    SCOPED_TRACE(pair);
    TestDevice device;
    device.AddPackageToCard("TZ481_LONGER_NAME.PFU");
    const auto initial = device.SharedArgs();
    auto first = std::async(std::launch::async, [&] {
      return Firmloader(device, {"--cmdline", "-q TZ481_LONGER_NAME.PFU"});
    });
    auto second = std::async(std::launch::async, [&] { return Firmloader(device, {"--cmdline", "-q BAD.PFU"}); });
    EXPECT_EQ(first.get().exitCode, 0);
    const int secondStatus = second.get().exitCode;
    EXPECT_TRUE(secondStatus == 3 || secondStatus == 75) << secondStatus;
    EXPECT_EQ(device.SharedArgs(), QuietRegion(initial, "TZ481_LONGER_NAME.PFU", true));
    EXPECT_EQ(device.PowerLog(), updater_testing::kRebootPowerLog);
  }
}

// A device that has asked for its reboot runs nothing until it has started again: the region
// keeps the request of the run that rebooted.
TEST(FirmloaderRestart, ARebootingDeviceRunsNothingUntilItHasStarted) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  fwtool::BlockFields revision12;
  revision12.hwRevision = "12";
  device.AddPackageToCard("TZ412.PFU", FullPackage(revision12));
  const auto initial = device.SharedArgs();

  EXPECT_EQ(Firmloader(device, {"--cmdline", "-q TZ480.PFU"}).exitCode, 0);
  const auto requested = QuietRegion(initial, "TZ480.PFU", true);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--cmdline", "-q TZ412.PFU"}, {}, {"--dry-run", "--json"}}) {
    const auto before = Snapshot(device.path());
    const e2e::ProcessResult refused = Firmloader(device, args, "ok\nyes\n");
    EXPECT_EQ(refused.exitCode, 75);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "firmloader: the device is restarting after the reboot a run asked for; nothing was changed "
              "(firmloader --start records its start)\n");
    EXPECT_EQ(Snapshot(device.path()), before);
  }
  EXPECT_EQ(device.SharedArgs(), requested);

  const e2e::ProcessResult started = Firmloader(device, {"--start"});
  EXPECT_EQ(started.exitCode, 0);
  EXPECT_EQ(started.out, "the device has started: power.log records it, and runs may use the device again\n");
  EXPECT_EQ(device.PowerLog(), std::string(updater_testing::kRebootPowerLog) + "Device started\n");
  EXPECT_EQ(device.SharedArgs(), requested);

  const e2e::ProcessResult again = Firmloader(device, {"--cmdline", "-q TZ412.PFU"});
  EXPECT_EQ(again.exitCode, 3);
  EXPECT_THAT(again.out, ::testing::EndsWith("no update: the package's hardware revision 12 is not one of 10, 11\n"));
  const e2e::ProcessResult running = Firmloader(device, {"--start"});
  EXPECT_EQ(running.exitCode, 0);
  EXPECT_EQ(running.out, "the device is running: no start to record\n");
  EXPECT_EQ(device.PowerLog(), std::string(updater_testing::kRebootPowerLog) + "Device started\n");
}

TEST(FirmloaderInput, EndlessInputIsReadOnlySoFar) {
  TestDevice device;  // nothing to offer: the dialog waits for close
  const std::string zeros = device.Join("zeros");
  {
    std::ofstream out(zeros, std::ios::binary);
    out << std::string(std::size_t{8} * 1024 * 1024, '\0');
  }
  e2e::Redirects fromZeros;
  fromZeros.stdinPath = zeros;
  const e2e::ProcessResult endless = Firmloader(device, {}, "", fromZeros);
  EXPECT_EQ(endless.exitCode, 3);
  EXPECT_THAT(endless.out, HasSubstr("> 4194304 bytes of input read: close\nDialog ended with result 0\n"));

  std::string garbage;
  for (int i = 0; i < 100000; ++i) garbage += "garbage\n";
  const e2e::ProcessResult r = Firmloader(device, {"--json"}, garbage);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_THAT(r.err, HasSubstr("firmloader: 10 actions in a row changed nothing: close\n"));
}

// Lines an offered update meets: blank ones are no action, an over-long one is one unknown
// action to its end, whatever its tail holds.
TEST(FirmloaderInput, BlankLinesAreNoActionAndAnOverLongLineIsDiscardedToItsEnd) {
  struct Case {
    const char* what;
    std::string input;
    int exitCode;
  };
  const Case cases[] = {
      {"ten Enter presses, then ok and yes", std::string(10, '\n') + "ok\n" + std::string(10, '\n') + "yes\n", 0},
      {"ok, then a line of 4 KiB ending in yes", "ok\n" + std::string(4096, 'x') + "yes\n", 3},
      {"ok and a line of 4 KiB ending in yes", "ok" + std::string(4096, 'x') + "\nyes\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDevice device;
    device.AddPackageToCard("TZ480.PFU");
    const e2e::ProcessResult r = Firmloader(device, {}, c.input);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(device.PowerLog(), c.exitCode == 0 ? updater_testing::kRebootPowerLog : "");
  }
}

TEST(FirmloaderOutput, ReportThatCannotBeWrittenEndsWith74) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  e2e::Redirects full;
  full.stdoutPath = "/dev/full";
  const e2e::ProcessResult r = Firmloader(device, {"--cmdline", "-q TZ480.PFU", "--json"}, "", full);
  EXPECT_EQ(r.exitCode, 74);
  EXPECT_THAT(r.err,
              HasSubstr("firmloader: the report could not be written to standard output: No space left on device\n"));
}

// An interactive run whose dialog waits for its first action while during changes the device;
// then the actions are sent. during runs once the run has written pfuFileName (the command
// line "SOME.PFU") into the region.
e2e::ProcessResult WhileTheDialogWaits(const TestDevice& device, const std::vector<std::string>& extra,
                                       const std::function<void()>& during, const std::string& actions) {
  const std::string fifo = device.Join("actions");
  if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  e2e::Redirects redirects;
  redirects.stdinPath = fifo;
  std::vector<std::string> args = {"--cmdline", "SOME.PFU"};
  args.insert(args.end(), extra.begin(), extra.end());
  auto run = std::async(std::launch::async, [&] { return Firmloader(device, args, "", redirects); });
  const int writer = ::open(fifo.c_str(), O_WRONLY);  // waits for the run to open its input
  const std::vector<std::uint8_t> named = QuietRegion(device.SharedArgs(), "SOME.PFU", false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (device.SharedArgs() != named && std::chrono::steady_clock::now() < deadline &&
         run.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
  }
  EXPECT_EQ(device.SharedArgs(), named) << "pfuFileName is not in the region while the dialog is open";
  during();
  if (writer >= 0) {
    EXPECT_EQ(::write(writer, actions.data(), actions.size()), static_cast<ssize_t>(actions.size()));
    ::close(writer);
  }
  return run.get();
}

// The region is the device's memory: pfuFileName is there from start-up on, and bytes another
// party writes during the run stay written, other bits of updateFlags included.
TEST(FirmloaderRegion, BytesAnotherPartyWritesDuringTheRunStayWritten) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  std::vector<std::uint8_t> expected;
  const e2e::ProcessResult r = WhileTheDialogWaits(
      device, {},
      [&] {
        device.PatchSharedArgs(10, {0xA5});
        device.PatchSharedArgs(layout::kUpdateFlags + 2, {0x02});  // 0x00010001 -> 0x00020001
        expected = device.SharedArgs();
      },
      "ok\nyes\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(device.SharedArgs(), expected);
  EXPECT_EQ(device.PowerLog(), updater_testing::kRebootPowerLog);
}

// A region file removed, truncated or made read-only during the run ends the run's use of the
// region: no power request, exit 4 (not a signal), the note once, and the JSON says so.
TEST(FirmloaderRegion, RegionFileChangedDuringTheRunIsAnErrorNotASignal) {
  struct Case {
    const char* what;
    std::function<void(const TestDevice&)> change;
    std::string why;
  };
  const Case cases[] = {
      {"truncated", [](const TestDevice& d) { fs::resize_file(d.Join(platform::kSimSharedArgsFile), 100); },
       "its size changed during the run (100 bytes)"},
      {"removed", [](const TestDevice& d) { d.RemoveSharedArgs(); }, "it was removed during the run"},
      {"made read-only",
       [](const TestDevice& d) { testing_support::MakeReadOnly(d.Join(platform::kSimSharedArgsFile)); },
       "it was made read-only during the run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDevice device;
    device.AddPackageToCard("TZ480.PFU");
    const e2e::ProcessResult r = WhileTheDialogWaits(
        device, {"--json"}, [&] { c.change(device); }, "ok\nyes\n");
    EXPECT_EQ(r.exitCode, 4);  // not -1: no signal
    const std::string note = "firmloader: shared_args.bin: the region cannot be used any more: " + c.why + "\n";
    EXPECT_THAT(r.err, HasSubstr(note));
    EXPECT_EQ(r.err.find(note), r.err.rfind(note)) << "the note appears once";
    EXPECT_THAT(r.out, HasSubstr(R"("rebootRequested":false,"rebootRecorded":false,"reason":"the shared-arguments )"
                                 R"(region was lost during the run: shared_args.bin: the region cannot be used any )"
                                 R"(more: )" +
                                 c.why + R"(","dryRun":false,"regionChanges":[],"powerRequests":[],)"));
    EXPECT_THAT(r.out, HasSubstr(R"("text":"The shared arguments region cannot be accessed!\nThe update was not )"
                                 R"(requested.","buttons":"OK")"));
    EXPECT_THAT(r.out, ::testing::EndsWith(R"("regionLost":true})"
                                           "\n"));
    EXPECT_EQ(device.PowerLog(), "");
  }
}

// A region that cannot be opened for writing is not mapped: the run changes nothing.
TEST(FirmloaderRegion, ReadOnlyRegionIsNotMappedAndNothingIsRequested) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  testing_support::MakeReadOnly(device.Join(platform::kSimSharedArgsFile));
  const auto before = Snapshot(device.path());
  const e2e::ProcessResult r = Firmloader(device, {"--cmdline", "-q TZ480.PFU"});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_THAT(r.out, HasSubstr("  The shared arguments region cannot be accessed!\n  Nothing was changed.\n"));
  EXPECT_THAT(r.out, ::testing::EndsWith("no update: the shared-arguments region cannot be used: shared_args.bin: "
                                         "read-only (no write permission)\n"));
  EXPECT_THAT(r.err, HasSubstr("firmloader: shared_args.bin: read-only (no write permission)\n"));
  EXPECT_EQ(Snapshot(device.path()), before);
}

// The reasons the JSON report gives for refusals.
TEST(FirmloaderReasons, RunAndCandidatesSayWhy) {
  struct Case {
    const char* what;
    std::string commandLine;
    std::function<void(const TestDevice&)> prepare;
    std::string reason;
  };
  fwtool::BlockFields revision12;
  revision12.hwRevision = "12";
  const Case cases[] = {
      {"a package of hardware revision 12", "-q TZ480.PFU",
       [&](const TestDevice& d) { d.AddPackageToCard("TZ480.PFU", FullPackage(revision12)); },
       R"("resultBits":["CHK_OK"],"reason":null}],)"
       R"("rebootRequested":false,"rebootRecorded":false,"reason":"the package's hardware revision 12 is not one )"
       R"(of 10, 11")"},
      {"a path in the quiet name", "-q ../TZ480.PFU", [](const TestDevice& d) { d.AddPackageToCard("TZ480.PFU"); },
       R"j("reason":"the quiet package name ../TZ480.PFU is not a plain file name (path separator)")j"},
      {"no such package", "-q TZ999.PFU", [](const TestDevice& d) { d.AddPackageToCard("TZ480.PFU"); },
       R"("reason":"no file named TZ999.PFU on the storage card or in the root")"},
      {"an image of revision 12", "",
       [&](const TestDevice& d) {
         d.AddImageToCard("NK.OUT", updater_testing::Image(fwtool::ImageType::nk, revision12));
       },
       R"("reason":"hardware revision 12 is not one of 10, 11")"},
      {"an SBOOT image too small", "",
       [&](const TestDevice& d) {
         fwtool::ImageRecipe small = updater_testing::Image(fwtool::ImageType::sboot);
         small.size = 59999;
         d.AddImageToCard("SBOOT.OUT", small);
       },
       R"("reason":"the file size 59999 is outside 60000..65536")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDevice device;
    c.prepare(device);
    const e2e::ProcessResult r = Firmloader(device, {"--cmdline", c.commandLine, "--json"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_THAT(r.out, HasSubstr(c.reason));
  }
}

}  // namespace
