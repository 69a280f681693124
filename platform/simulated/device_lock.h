// One run at a time on a simulated device folder: an exclusive lock held for
// the whole run. It is a byte-range lock on shared_args.bin, which the Linux
// firmloader and FirmLoader.exe under Wine both see (a Wine process's LockFileEx
// and a Linux process's fcntl lock exclude each other; flock would not), on a
// byte far beyond the region's 1776, so that no read or write of the region
// ever meets it (a Windows lock bars other handles from the bytes it covers).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The byte of shared_args.bin that the device lock covers.
inline constexpr std::uint64_t kDeviceLockOffset = 0x40000000;

// How long a run waits for another run on the same device by default.
inline constexpr std::chrono::seconds kDefaultDeviceWait{10};

// How taking the lock ended.
enum class DeviceLockResult {
  locked,
  busy,      // another run still held it when the wait ended
  noRegion,  // shared_args.bin cannot be opened (missing, not a regular file, a link): nothing to lock,
             // and a run cannot change the device without it
};

// An exclusive lock on a device folder, released when the object goes (or the process ends).
class DeviceLock {
 public:
  DeviceLock();
  ~DeviceLock();
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

  // Takes the lock on the device in folder, trying again every few milliseconds while
  // another run holds it, for at most `wait`; why says why it is not locked.
  DeviceLockResult Acquire(const std::string& folder, std::chrono::milliseconds wait, std::string& why);

 private:
  struct Held;
  std::unique_ptr<Held> held_;
};

}  // namespace platform
