// A recording stand-in for the device services, for unit tests: it owns a
// region and a system-information answer, fails on request, and keeps every
// call as one text line in order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/device_key_source.h"
#include "platform/device/device_services.h"
#include "platform/device/memory_region.h"

namespace platform {

// The fake's region: bytes in memory, every access kept as a line ("read 1472 4",
// "write 1504 260"), and from a chosen access on lost as a stand-in's region can be.
class FakeRegion : public SharedRegion {
 public:
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(1776, 0);
  int failFromAccess = 0;  // this access (1-based) and every later one fail; 0: none does
  std::vector<std::string> accesses;

  std::size_t Size() const override { return bytes.size(); }
  bool Read(std::size_t offset, std::span<std::uint8_t> out) override;
  bool Write(std::size_t offset, std::span<const std::uint8_t> data) override;
  bool Lost() override { return lost_; }

 private:
  // Counts the access; false when it fails.
  bool Access(const char* what, std::size_t offset, std::size_t count);
  bool lost_ = false;
};

class FakeDeviceServices : public DeviceServices, public DeviceKeySource {
 public:
  // What the fake answers; tests set these before the call under test.
  bool mapSucceeds = true;                                 // MmMapIoSpace returns &region or nullptr
  FakeRegion region;                                       // the mapped region
  DeviceHandle createFileResult = 0x200;                   // what CreateDeviceFile returns (kInvalid/kNull to fail)
  std::optional<std::vector<std::uint8_t>> sysinfoAnswer;  // DeviceIoControl fails when empty
  std::uint32_t failureError = 2;                          // last error set by a failing call
  TrustedKeyStore trustedKeys;  // what ReadTrustedKeys answers (a call line "ReadTrustedKeys")

  // Every call, in order, e.g. "MmMapIoSpace 0x80100000 1776 uncached",
  // "CreateFile MIS1: 0xC0000000 3 3", "DeviceIoControl 0xFFFF20B0 in=0 out=880",
  // "CloseHandle", "KernelIoControl 0x01013EB0 in=4:1 out=0",
  // "SetSystemPowerState reboot 0x00800000 0x00001000".
  std::vector<std::string> calls;

  SharedRegion* MmMapIoSpace(std::uint64_t physicalAddress, std::uint32_t size, bool cacheEnable) override;
  DeviceHandle CreateDeviceFile(std::u16string_view name, std::uint32_t access, std::uint32_t shareMode,
                                std::uint32_t creation) override;
  bool DeviceIoControl(DeviceHandle handle, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                       std::uint32_t outSize) override;
  void CloseHandle(DeviceHandle handle) override;
  bool KernelIoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                       std::uint32_t outSize) override;
  std::uint32_t SetSystemPowerState(std::u16string_view stateName, std::uint32_t stateFlags,
                                    std::uint32_t options) override;
  std::uint32_t GetLastError() const override { return lastError_; }
  TrustedKeyStore ReadTrustedKeys() override {
    calls.emplace_back("ReadTrustedKeys");
    return trustedKeys;
  }

 private:
  std::uint32_t lastError_ = 0;
};

}  // namespace platform
