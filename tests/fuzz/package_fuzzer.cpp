// Arbitrary packages through CheckPFUImageFile, quiet or interactive, on a
// device with or without the new display panel and with failing file calls.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fwimage/firmloader_state.h"
#include "fwimage/image_validation.h"
#include "fwimage/package_validation.h"
#include "platform/device/device_shared_args.h"
#include "tests/fuzz/fuzz_inputs.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace firmloader;
  const fuzzing::PackageInput input = fuzzing::DecodePackage(std::span(data, size));
  fuzzing::MemoryDeviceFileSystem files;
  files.Add(fuzzing::kCardFolder, u"TZ480.PFU", input.bytes);
  files.faults = input.faults;
  fuzzing::CheckedDebugOutput debug;
  const platform::FixedSharedArgs sharedArgs(input.newLcdPanel ? 1 : 0, "TZ480.PFU");
  FirmLoaderState state;
  state.OptionFlags = input.quiet ? OPTION_QUIET : 0;
  FirmLoaderContext ctx{state, files, debug, sharedArgs};

  const std::uint8_t result = CheckPFUImageFile(ctx, u"\\Storage Card\\TZ480.PFU", state.NewSbootInfo,
                                                state.NewEbootInfo, state.NewNkInfo, state.ImagePresence);

  // One value of the named ones; presence holds part bits only.
  FUZZ_CHECK(result == CHK_OK || result == CHK_ACCESS || result == CHK_FOREIGN || result == CHK_NEWLCD);
  FUZZ_CHECK((state.ImagePresence & ~(PRESENT_SBOOT | PRESENT_EBOOT | PRESENT_UNUSED | PRESENT_NK)) == 0);
  FUZZ_CHECK(state.PackageInfoLoaded == 0 || state.PackageInfoLoaded == 1);
  const std::u16string_view error = WideView(state.ErrorText);
  FUZZ_CHECK((result == CHK_NEWLCD) == !error.empty());
  FUZZ_CHECK(error.empty() || error == kNewLcdMessage11 || error == kNewLcdMessage10);
  // The header buffer holds the package's first bytes when it could be read (the first read).
  if (!input.faults.failOpen && input.faults.failReadNumber != 1) {
    for (std::size_t i = 0; i < kPackageHeaderSize; ++i) {
      FUZZ_CHECK(state.PackageHeader[i] == (i < input.bytes.size() ? input.bytes[i] : 0));
    }
  }
  return 0;
}
