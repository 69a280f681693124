// Arbitrary image files through CheckImageFile, for every kind, on a device
// with or without the new display panel and with failing file calls; then
// every field of the information block read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fwimage/firmloader_state.h"
#include "fwimage/image_info_block.h"
#include "fwimage/image_validation.h"
#include "platform/device/device_shared_args.h"
#include "tests/fuzz/fuzz_inputs.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using firmloader::BlockTextField;
using firmloader::ImageInfoBlock;
namespace layout = firmloader::block_layout;

constexpr std::u16string_view kPath = u"\\Storage Card\\IMAGE.OUT";

// Every read of a block's fields stays inside the field and the conversions inside their buffers.
void ReadEveryField(const ImageInfoBlock& block) {
  constexpr std::array<BlockTextField, 8> kFields = {layout::kHwRevision,  layout::kOsMinor,  layout::kEbootMinor,
                                                     layout::kSbootMinor,  layout::kOsSuffix, layout::kSbootSuffix,
                                                     layout::kEbootSuffix, layout::kMagic};
  for (const BlockTextField& field : kFields) {
    const std::string_view text = block.Text(field);
    FUZZ_CHECK(text.size() <= field.width);
    (void)block.Number(field);
    for (const std::size_t room : {std::size_t{1}, std::size_t{3}, std::size_t{20}}) {
      std::array<char16_t, 20> wide{};
      const std::size_t n = firmloader::AsciiToWide(text, std::span(wide).first(room));
      FUZZ_CHECK(n < room && n <= text.size() && wide[n] == 0);
    }
  }
  const std::int32_t days[] = {block.osYear(),   block.osDay(),     block.ebootYear(),
                               block.ebootDay(), block.sbootYear(), block.sbootDay()};
  const std::uint32_t months[] = {block.osMonth(), block.ebootMonth(), block.sbootMonth()};
  (void)days;
  (void)months;
  (void)firmloader::IsAcceptedRevision(block);
  const int compatible = firmloader::IsNewLcdCompatible(block);
  FUZZ_CHECK(compatible == 0 || compatible == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzing::ImageFileInput input = fuzzing::DecodeImageFile(std::span(data, size));
  fuzzing::MemoryDeviceFileSystem files;
  files.Add(fuzzing::kCardFolder, u"IMAGE.OUT", input.bytes, input.length);
  files.faults = input.faults;
  fuzzing::CheckedDebugOutput debug;
  const platform::FixedSharedArgs sharedArgs(input.newLcdPanel ? 1 : 0, "");
  firmloader::FirmLoaderState state;
  firmloader::FirmLoaderContext ctx{state, files, debug, sharedArgs};

  ImageInfoBlock& newInfo = state.NewNkInfo;
  const std::uint8_t result =
      firmloader::CheckImageFile(ctx, firmloader::KindOfNumber(input.kind), kPath, newInfo, state.CurrentImageInfo);

  // Only the named bits; an access failure stands alone.
  using namespace firmloader;
  FUZZ_CHECK((result & ~(CHK_ACCESS | CHK_FOREIGN | CHK_MISMATCH | CHK_NEWLCD)) == 0);
  FUZZ_CHECK((result & CHK_ACCESS) == 0 || result == CHK_ACCESS);
  // The panel message is written exactly when the panel rule fails.
  const std::u16string_view error = WideView(state.ErrorText);
  FUZZ_CHECK(((result & CHK_NEWLCD) != 0) == !error.empty());
  FUZZ_CHECK(error.empty() || error == kNewLcdMessage11 || error == kNewLcdMessage10);
  // An accepted image carries the magic text and a known revision, and fits its kind's limits.
  if (result == CHK_OK) {
    FUZZ_CHECK(newInfo.TextEquals(layout::kMagic, kImageMagic) && IsAcceptedRevision(newInfo));
    if (const ImageLimits* limits = LimitsOfKind(KindOfNumber(input.kind))) {
      FUZZ_CHECK(input.length >= limits->minSize && input.length <= limits->maxSize);
    }
  }
  ReadEveryField(newInfo);
  return 0;
}
