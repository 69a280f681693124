// Arbitrary storage cards and roots (names and file contents) and package
// names through ScanImage, quiet or interactive, followed by the information
// text the dialog shows after the scan.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fwimage/firmloader_state.h"
#include "fwimage/image_info_text.h"
#include "fwimage/image_scan.h"
#include "fwimage/image_validation.h"
#include "platform/device/device_shared_args.h"
#include "tests/fuzz/fuzz_inputs.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace firmloader;

// Every candidate's path fits the buffer the scan builds it in, and counts exactly when accepted.
class CheckingObserver : public ScanObserver {
 public:
  void OnCandidate(const ScanCandidate& candidate) override {
    const std::size_t room = candidate.kind == ImageKind::package ? kWideTextLength : kImagePathLength;
    FUZZ_CHECK(candidate.path.size() + 1 <= room);
    FUZZ_CHECK(candidate.counted == (candidate.result == CHK_OK));
  }
};

class CountingSink : public InfoTextSink {
 public:
  void AppendText(int controlId, std::u16string_view text) override {
    FUZZ_CHECK(controlId == kCurrentInfoBoxId || controlId == kNewInfoBoxId);
    FUZZ_CHECK(text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n");
    ++lines;
  }
  int lines = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::ScanInput input = fuzzing::DecodeScan(std::span(data, size));
  // A device reports no name that is empty or holds a NUL or a backslash.
  std::erase_if(input.entries, [](const fuzzing::ScanInput::Entry& entry) {
    return entry.name.empty() || entry.name.find_first_of(std::u16string_view(u"\\\0", 2)) != std::u16string::npos;
  });
  fuzzing::MemoryDeviceFileSystem files;
  for (const auto& entry : input.entries) {
    files.Add(entry.inRoot ? fuzzing::kRootFolder : fuzzing::kCardFolder, entry.name, entry.bytes, entry.length);
  }
  fuzzing::CheckedDebugOutput debug;
  // The region's name: its bytes up to the first NUL.
  const platform::FixedSharedArgs sharedArgs(input.newLcdPanel ? 1 : 0,
                                             input.packageName.substr(0, input.packageName.find('\0')));
  CheckingObserver observer;
  FirmLoaderState state;
  state.OptionFlags = input.quiet ? OPTION_QUIET : 0;
  FirmLoaderContext ctx{state, files, debug, sharedArgs, &observer};

  const ScanOutcome outcome = ScanImage(ctx);
  FUZZ_CHECK(outcome >= ERR_NONE && outcome <= ERR_FILE_NONAME);
  // Every name the scan leaves is the name of a file on the device.
  for (const WideText260* found : {&state.SbootFile, &state.EbootFile, &state.NkFile, &state.PackageFile}) {
    const std::u16string_view name = WideView(*found);
    FUZZ_CHECK(name.empty() || std::any_of(input.entries.begin(), input.entries.end(),
                                           [&](const auto& entry) { return entry.name == name; }));
  }

  CountingSink sink;
  ShowImageInfo(ctx, sink);
  FUZZ_CHECK(sink.lines == 6);
  return 0;
}
