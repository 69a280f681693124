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

// Pairs of quiet runs with different names at once on one device: each pair leaves the region
// of one run after the other, never a mixture. (bench/firmloader_concurrency runs 500 pairs.)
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
    EXPECT_EQ(second.get().exitCode, 3);
    // Long name first, then BAD.PFU (the quiet flag stays), or BAD.PFU first, then the long name.
    const auto longThenBad = QuietRegion(QuietRegion(initial, "TZ481_LONGER_NAME.PFU", true), "BAD.PFU", false);
    const auto badThenLong = QuietRegion(initial, "TZ481_LONGER_NAME.PFU", true);
    const auto region = device.SharedArgs();
    EXPECT_TRUE(region == longThenBad || region == badThenLong);
    EXPECT_EQ(device.PowerLog(), updater_testing::kRebootPowerLog);
  }
}

TEST(FirmloaderInput, EndlessInputIsReadOnlySoFar) {
  TestDevice device;  // nothing to offer: the dialog waits for close
  const std::string zeros = device.Join("zeros");
  {
    std::ofstream out(zeros, std::ios::binary);
    out << std::string(std::size_t{8} * 1024 * 1024, '\0');
  }
  for (const std::string& input : {std::string(), std::string(100000, 'x') + "\n"}) {
    e2e::Redirects redirects;
    if (input.empty()) redirects.stdinPath = zeros;
    const e2e::ProcessResult r = Firmloader(device, {}, input, redirects);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_THAT(r.out, HasSubstr("> 10 actions in a row changed nothing: close\nDialog ended with result 0\n"));
  }
  std::string garbage;
  for (int i = 0; i < 100000; ++i) garbage += "garbage\n";
  const e2e::ProcessResult r = Firmloader(device, {"--json"}, garbage);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_THAT(r.err, HasSubstr("firmloader: 10 actions in a row changed nothing: close\n"));
}

TEST(FirmloaderOutput, ReportThatCannotBeWrittenEndsWith74) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  e2e::Redirects full;
  full.stdoutPath = "/dev/full";
  const e2e::ProcessResult r = Firmloader(device, {"--cmdline", "-q TZ480.PFU", "--json"}, "", full);
  EXPECT_EQ(r.exitCode, 74);
  EXPECT_THAT(r.err, HasSubstr("firmloader: the report could not be written to standard output\n"));
}

TEST(FirmloaderRegion, FileTruncatedDuringTheRunGivesAnErrorNotASignal) {
  TestDevice device;
  device.AddPackageToCard("TZ480.PFU");
  const std::string actions = device.Join("actions");
  ASSERT_EQ(::mkfifo(actions.c_str(), 0600), 0);
  e2e::Redirects redirects;
  redirects.stdinPath = actions;
  auto run = std::async(std::launch::async, [&] { return Firmloader(device, {"--json"}, "", redirects); });
  const int writer = ::open(actions.c_str(), O_WRONLY);  // waits for the run to open its input
  ASSERT_GE(writer, 0);
  // Once the run holds the device it reads the region, then waits for its first action.
  // A probe that gets the lock releases it at once; it gives up when the run has ended
  // or never took the device (then the run sees the end of its input and finishes).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool held = false;
  while (!held && run.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < deadline) {
    platform::DeviceLock probe;
    std::string why;
    held = probe.Acquire(device.path(), std::chrono::milliseconds(0), why) != platform::DeviceLockResult::locked;
  }
  if (!held) ::close(writer);
  ASSERT_TRUE(held) << "the run never held the device";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  fs::resize_file(device.Join(platform::kSimSharedArgsFile), 100);
  const std::string input = "ok\nyes\n";
  ASSERT_EQ(::write(writer, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(writer);

  const e2e::ProcessResult r = run.get();
  EXPECT_EQ(r.exitCode, 4);  // not -1: no signal
  EXPECT_THAT(r.err, HasSubstr("firmloader: shared_args.bin: the region could not be written back: its size changed "
                               "during the run (100 bytes)\n"));
  EXPECT_EQ(device.SharedArgs().size(), 100u);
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
       R"("resultBits":["CHK_OK"],"reason":"revision gate: the package's blocks hold hardware revisions )"
       R"(SBOOT \"12\", EBOOT \"12\", NK \"12\"; all three must be one of \"10\", \"11\""}],)"
       R"("rebootRequested":false,"rebootRecorded":false,"reason":"revision gate: )"},
      {"a path in the quiet name", "-q ../TZ480.PFU", [](const TestDevice& d) { d.AddPackageToCard("TZ480.PFU"); },
       R"("reason":"the quiet package name is refused: Package name '../TZ480.PFU' is not a plain file name )"
       R"((path separator)!")"},
      {"no such package", "-q TZ999.PFU", [](const TestDevice& d) { d.AddPackageToCard("TZ480.PFU"); },
       R"("reason":"no file named \"TZ999.PFU\" on the storage card or in the root")"},
      {"an image of revision 12", "",
       [&](const TestDevice& d) {
         d.AddImageToCard("NK.OUT", updater_testing::Image(fwtool::ImageType::nk, revision12));
       },
       R"("reason":"hardware revision \"12\" is not one of the accepted revisions \"10\", \"11\"")"},
      {"an SBOOT image too small", "",
       [&](const TestDevice& d) {
         fwtool::ImageRecipe small = updater_testing::Image(fwtool::ImageType::sboot);
         small.size = 59999;
         d.AddImageToCard("SBOOT.OUT", small);
       },
       R"(IMAGE_TYPE_SBOOT: File Size Is Mismatched!(size=59999); accepted: size 60000..65536, )"},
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
