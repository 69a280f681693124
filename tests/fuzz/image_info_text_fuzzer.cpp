// Arbitrary information blocks (the running firmware's and the three new ones)
// and found flags through ShowImageInfo.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fwimage/firmloader_state.h"
#include "fwimage/image_info_text.h"
#include "platform/device/device_shared_args.h"
#include "tests/fuzz/fuzz_inputs.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace firmloader;

// Keeps every text ShowImageInfo appends, with the control it is meant for, in order, so each line
// can be matched against the debug output.
class RecordingSink : public InfoTextSink {
 public:
  void AppendText(int controlId, std::u16string_view text) override {
    lines.push_back({controlId, std::u16string(text)});
  }
  struct Line {
    int box;
    std::u16string text;
  };
  std::vector<Line> lines;
};

// Runs the shared check first (CR LF end, counted), then keeps a copy; a line without CR LF aborts
// before it is recorded.
class RecordingDebug : public fuzzing::CheckedDebugOutput {
 public:
  void Write(std::u16string_view line) override {
    CheckedDebugOutput::Write(line);
    lines.emplace_back(line);
  }
  std::vector<std::u16string> lines;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzing::InfoTextInput input = fuzzing::DecodeInfoText(std::span(data, size));
  FirmLoaderState state;
  ImageInfoBlock* blocks[] = {&state.CurrentImageInfo, &state.NewSbootInfo, &state.NewEbootInfo, &state.NewNkInfo};
  for (std::size_t i = 0; i < 4; ++i) {
    // Block i takes input bytes from i * kImageInfoBlockSize up to the next block's start, clamped
    // to the input's size. For example, with 1000 bytes, block 0 gets 0..880, block 1 gets
    // 880..1000, and blocks 2 and 3 get nothing and keep their initial bytes.
    const std::size_t begin = std::min(input.blocks.size(), i * kImageInfoBlockSize);
    const std::size_t end = std::min(input.blocks.size(), begin + kImageInfoBlockSize);
    std::copy(input.blocks.begin() + static_cast<std::ptrdiff_t>(begin),
              input.blocks.begin() + static_cast<std::ptrdiff_t>(end), blocks[i]->bytes.begin());
  }
  state.PackageInfoLoaded = input.packageInfoLoaded ? 1 : 0;
  state.ImagePresence = input.presence;
  // A name is set only when its flag is set; otherwise the name stays as the new state left it.
  if (input.sbootNamed) SetWideText(state.SbootFile, u"SBOOT.OUT");
  if (input.ebootNamed) SetWideText(state.EbootFile, u"EBOOT.OUT");
  if (input.nkNamed) SetWideText(state.NkFile, u"NK.OUT");

  fuzzing::MemoryDeviceFileSystem files;
  RecordingDebug debug;
  const platform::FixedSharedArgs sharedArgs;
  const FirmLoaderContext ctx{state, files, debug, sharedArgs};
  RecordingSink sink;
  ShowImageInfo(ctx, sink);

  // Three lines about the running firmware, then three about the new images, each echoed to the debug output.
  FUZZ_CHECK(sink.lines.size() == 6 && debug.lines.size() == 6);
  // The lines are compared pairwise by index, so the sink and the debug output must agree in order
  // as well as in text.
  for (std::size_t i = 0; i < 6; ++i) {
    FUZZ_CHECK(sink.lines[i].box == (i < 3 ? kCurrentInfoBoxId : kNewInfoBoxId));
    FUZZ_CHECK(sink.lines[i].text == debug.lines[i]);
  }
  return 0;
}
