// Recording device services for unit tests.
#include "platform/simulated/device_services_fake.h"

#include "platform/simulated/device_services_simulated_text.h"

#include "common/text_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

using common::Hex32;
using simulated::NarrowText;

}  // namespace

// Every access is logged first, whether it fails or not. With failFromAccess 2, the first access
// succeeds and the second and every later one fail, since lost_ is never reset.
bool FakeRegion::Access(const char* what, std::size_t offset, std::size_t count) {
  accesses.push_back(std::string(what) + " " + std::to_string(offset) + " " + std::to_string(count));
  if (failFromAccess > 0 && static_cast<int>(accesses.size()) >= failFromAccess) lost_ = true;
  return !lost_;
}

bool FakeRegion::Read(std::size_t offset, std::span<std::uint8_t> out) {
  if (!Access("read", offset, out.size())) {
    // A failed read zeroes out, so the caller never sees leftover bytes.
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    return false;
  }
  return MemoryRegion(bytes).Read(offset, out);
}

bool FakeRegion::Write(std::size_t offset, std::span<const std::uint8_t> data) {
  if (!Access("write", offset, data.size())) return false;
  return MemoryRegion(bytes).Write(offset, data);
}

// The call line is kept even when mapping fails. Any size up to bytes.size() (1776 by default)
// returns the whole region, while 2000 fails with failureError. A successful call leaves the last
// error as it was.
SharedRegion* FakeDeviceServices::MmMapIoSpace(std::uint64_t physicalAddress, std::uint32_t size, bool cacheEnable) {
  char text[80];
  (void)std::snprintf(text, sizeof text, "MmMapIoSpace 0x%llX %u %s", static_cast<unsigned long long>(physicalAddress),
                      static_cast<unsigned>(size), cacheEnable ? "cached" : "uncached");
  calls.emplace_back(text);
  if (!mapSucceeds || size > region.bytes.size()) {
    lastError_ = failureError;
    return nullptr;
  }
  return &region;
}

DeviceHandle FakeDeviceServices::CreateDeviceFile(std::u16string_view name, std::uint32_t access,
                                                  std::uint32_t shareMode, std::uint32_t creation) {
  std::string text = "CreateFile ";
  text += NarrowText(name);
  text += ' ';
  text += Hex32(access);
  text += ' ';
  text += std::to_string(shareMode);
  text += ' ';
  text += std::to_string(creation);
  calls.push_back(text);
  // Only the two failure sentinels set the last error; any other value of createFileResult is
  // returned as an open handle.
  if (createFileResult == kInvalidDeviceHandle || createFileResult == kNullDeviceHandle) lastError_ = failureError;
  return createFileResult;
}

bool FakeDeviceServices::DeviceIoControl(DeviceHandle /*handle*/, std::uint32_t code, const void* /*in*/,
                                         std::uint32_t inSize, void* out, std::uint32_t outSize) {
  std::string text = "DeviceIoControl ";
  text += Hex32(code);
  text += " in=";
  text += std::to_string(inSize);
  text += " out=";
  text += std::to_string(outSize);
  calls.push_back(text);
  // The handle and code are not checked. The call fails when no answer is set, out is null, or the
  // answer's length differs from outSize by even one byte. An empty answer with outSize 0 succeeds
  // and copies nothing.
  if (!sysinfoAnswer || out == nullptr || sysinfoAnswer->size() != outSize) {
    lastError_ = failureError;
    return false;
  }
  if (outSize != 0) std::memcpy(out, sysinfoAnswer->data(), outSize);
  return true;
}

void FakeDeviceServices::CloseHandle(DeviceHandle /*handle*/) { calls.emplace_back("CloseHandle"); }

bool FakeDeviceServices::KernelIoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* /*out*/,
                                         std::uint32_t outSize) {
  std::string text = "KernelIoControl ";
  text += Hex32(code);
  text += " in=";
  text += std::to_string(inSize);
  // Only a 4-byte input is decoded into the line, as in "in=4:1". The call always succeeds and
  // never writes to out.
  if (in != nullptr && inSize == 4) {
    std::uint32_t value = 0;
    std::memcpy(&value, in, 4);  // the caller's own 32-bit value, in host order
    text += ':';
    text += std::to_string(value);
  }
  text += " out=";
  text += std::to_string(outSize);
  calls.push_back(text);
  return true;
}

std::uint32_t FakeDeviceServices::SetSystemPowerState(std::u16string_view stateName, std::uint32_t stateFlags,
                                                      std::uint32_t options) {
  std::string text = "SetSystemPowerState ";
  text += NarrowText(stateName);
  text += ' ';
  text += Hex32(stateFlags);
  text += ' ';
  text += Hex32(options);
  calls.push_back(text);
  // Always reports success (0) without touching the last error.
  return 0;
}

}  // namespace platform
