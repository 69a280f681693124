// UI automation of FirmLoader.exe under Wine. Usage:
//   ui_firmloader_tests --exe=PATH --drive=X: --work=PATH [--keys=PATH] [GoogleTest options]
//   ui_firmloader_tests --exe=PATH --drive=X: --hold-for-screenshot=MARKER
// The drive's root is the simulated device: the tests empty it and build their
// devices there (tests/ui_firmloader/run-on-drive maps a drive letter of the Wine
// prefix to a folder and adds --drive). PATH may be a Unix or a DOS path.
// --hold-for-screenshot opens the dialog of an installable package, prints
// "READY <left> <top> <width> <height>" (the dialog's screen rectangle) and closes
// it once the file MARKER exists. --keys names the folder of keys made by the openssl
// command that the signature scenarios use.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>

#include "tests/ui_firmloader/debugged_process.h"
#include "tests/ui_firmloader/device_plan.h"
#include "tests/ui_firmloader/options.h"
#include "tests/ui_firmloader/window_access.h"

namespace ui_firmloader {
namespace {
Options options;
}  // namespace

const Options& GetOptions() { return options; }

std::wstring DosPath(const std::string& path) {
  std::wstring out;
  if (!path.empty() && path[0] == '/') out = L"Z:";
  for (char c : path) out.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

namespace {

int HoldForScreenshot(const std::wstring& marker) {
  const std::wstring device = options.drive + L"\\";
  const auto built = BuildDevice(device, DevicePlan{.cardPackages = {"TZ480.PFU"}});
  DebuggedProcess process(options.exe, L"\"" + options.exe + L"\"", device);
  const HWND dialog = process.Started() ? WaitForConfirmDialog(process.ProcessId(), 60000) : nullptr;
  if (dialog == nullptr) {
    (void)std::fprintf(stderr, "the dialog did not appear\n");
    return 1;
  }
  Sleep(300);  // let it paint
  RECT rect{};
  GetWindowRect(dialog, &rect);
  std::printf("READY %ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  if (std::fflush(stdout) != 0) return 1;  // the screenshot script never hears of the dialog
  WaitUntil([&] { return GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000);
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  DWORD exitCode = 0;
  return process.WaitForExit(10000, exitCode) ? 0 : 1;
}

int Main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::wstring holdMarker;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--exe=", 0) == 0) {
      options.exe = DosPath(arg.substr(6));
    } else if (arg.rfind("--drive=", 0) == 0) {
      options.drive = DosPath(arg.substr(8));
    } else if (arg.rfind("--work=", 0) == 0) {
      options.work = DosPath(arg.substr(7));
    } else if (arg.rfind("--keys=", 0) == 0) {
      options.keys = DosPath(arg.substr(7));
    } else if (arg.rfind("--hold-for-screenshot=", 0) == 0) {
      holdMarker = DosPath(arg.substr(22));
    } else {
      (void)std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  const auto& o = options;
  if (o.exe.empty() || o.drive.size() != 2 || o.drive[1] != L':' || (holdMarker.empty() && o.work.empty())) {
    (void)std::fprintf(stderr,
                       "usage: %s --exe=PATH --drive=X: --work=PATH [GoogleTest options]\n"
                       "       %s --exe=PATH --drive=X: --hold-for-screenshot=MARKER\n",
                       argv[0], argv[0]);
    return 2;
  }
  if (!holdMarker.empty()) return HoldForScreenshot(holdMarker);
  return RUN_ALL_TESTS();
}

}  // namespace
}  // namespace ui_firmloader

int main(int argc, char** argv) {
  try {
    return ui_firmloader::Main(argc, argv);
  } catch (const std::exception& e) {
    (void)std::fprintf(stderr, "ui_firmloader: %s\n", e.what());
  } catch (...) {
    (void)std::fprintf(stderr, "ui_firmloader: an unknown exception\n");
  }
  return 1;
}
