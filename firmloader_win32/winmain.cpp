// FirmLoader.exe: FirmLoader on desktop Windows, on a simulated device that is
// the drive the program runs on (its current drive):
//   <drive>\shared_args.bin, mis1.bin, power.log   the device services
//   <drive>\storage_card\                           "\Storage Card\"
//   <drive>\root\                                   the file-system root "\"
//   <drive>\trusted_keys\*.pem                       the device's trusted keys (CryptoAPI checks signatures)
// which is the layout of a simulated device folder for the Linux firmloader too.
// One run at a time: the run holds the device lock that the Linux firmloader
// takes, and a device that is restarting after a reboot request runs nothing.
#include <windows.h>

#include <string>

#include "firmloader_win32/program_arguments.h"
#include "firmloader_win32/win32_dialog_window.h"
#include "firmloader_win32/win32_front_end.h"
#include "platform/device/debug_output.h"
#include "platform/device/device_file_system_win32.h"
#include "platform/simulated/device_lock.h"
#include "platform/simulated/device_services_simulated.h"
#include "updater/firmloader_program.h"

namespace {

// Shown, with nothing changed, when another run holds the device for longer than the wait.
constexpr std::u16string_view kDeviceBusy = u"The device is busy with another FirmLoader run.\nNothing was changed.";
// Shown, with nothing changed, when the device has not started again since a run asked for its reboot.
constexpr std::u16string_view kDeviceRestarting =
    u"The device is restarting to install an update.\nNothing was changed.";

// The root of the current drive ("D:\", or "\\server\share\"), ending in '\'.
std::wstring CurrentDriveRoot() {
  wchar_t root[MAX_PATH] = {};
  const DWORD length = ::GetFullPathNameW(L"\\", MAX_PATH, root, nullptr);
  std::wstring result(root, length < MAX_PATH ? length : 0);
  if (!result.empty() && result.back() != L'\\') result.push_back(L'\\');
  return result;
}

std::wstring Widen(const char* ascii) { return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii)); }

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
  const std::wstring drive = CurrentDriveRoot();
  const std::string deviceFolder = platform::ToUtf8(std::u16string(drive.begin(), drive.end()));

  // One run at a time; without a region file there is nothing to lock, and the run says so itself.
  platform::DeviceLock lock;
  std::string why;
  if (lock.Acquire(deviceFolder, platform::kDefaultDeviceWait, why) == platform::DeviceLockResult::busy) {
    firmloader::OwnerlessMessageBox(kDeviceBusy, firmloader::FormatTitleText(), firmloader::MessageBoxButtons::ok);
    return 0;
  }
  platform::SimulatedDeviceServices device(deviceFolder);
  if (device.Restarting()) {
    firmloader::OwnerlessMessageBox(kDeviceRestarting, firmloader::FormatTitleText(),
                                    firmloader::MessageBoxButtons::ok);
    return 0;
  }

  platform::Win32DeviceFileSystem files(drive + Widen(platform::kSimStorageCardFolder),
                                        drive + Widen(platform::kSimRootFolder));
  platform::Win32DebugOutput debug;
  firmloader::Win32FrontEnd frontEnd(instance);
  firmloader::FirmLoaderProgram program({device, files, debug, frontEnd, nullptr, &device});

  // The device hands over only what follows the program's name; the run-time's own
  // split would also drop the blanks that FirmLoader's reader must see.
  const wchar_t* full = ::GetCommandLineW();
  const std::u16string commandLine(full, full + std::char_traits<wchar_t>::length(full));
  return program.Run(firmloader::ProgramArguments(commandLine));
}
