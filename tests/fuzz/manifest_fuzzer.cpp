// Arbitrary bytes as a checksum manifest: loaded from memory (the code Load hands
// the file's bytes to), then asked for every label a run asks for.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "verify/checksum_manifest.h"
#include "verify/image_slot.h"

namespace auditor {
namespace {

// Every label a run looks up, the empty one and one that is never in a manifest.
std::array<std::string, kImageSlotCount + 3> Labels() {
  std::array<std::string, kImageSlotCount + 3> labels;
  for (std::size_t i = 0; i < kImageSlotCount; ++i) labels[i] = TraitsOf(static_cast<ImageSlot>(i)).label;
  labels[kImageSlotCount] = kDownloadUpdaterLabel;
  labels[kImageSlotCount + 1] = "";
  labels[kImageSlotCount + 2] = std::string(40, 'K');
  return labels;
}

// One input through the code under test.
int FuzzOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto labels = Labels();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  ChecksumManifest manifest;
  manifest.LoadBytes(bytes);
  const std::string& text = manifest.text();
  // The text: the bytes read, cut at the size limit and at the first zero byte.
  FUZZ_CHECK(text.size() <= ChecksumManifest::kMaxBytes && text.size() <= size);
  FUZZ_CHECK(text.find('\0') == std::string::npos);
  FUZZ_CHECK(text.empty() || std::memcmp(text.data(), data, text.size()) == 0);
  FUZZ_CHECK(text.size() == size || text.size() == ChecksumManifest::kMaxBytes || data[text.size()] == 0);

  for (const std::string& label : labels) {
    const bool contains = manifest.Contains(label);
    FUZZ_CHECK(contains == (text.find(label) != std::string::npos));
    // The expected text is 32 characters of the manifest (all of it when shorter).
    const std::string expected = manifest.ExpectedFor(label);
    FUZZ_CHECK(expected.size() == std::min(text.size(), ChecksumManifest::kDigestChars));
    FUZZ_CHECK(text.find(expected) != std::string::npos);
  }
  // The manifest-name test on the same bytes as a name.
  (void)ChecksumManifest::IsManifestName(std::string(bytes));
  return 0;
}

}  // namespace
}  // namespace auditor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return auditor::FuzzOneInput(data, size);
}
