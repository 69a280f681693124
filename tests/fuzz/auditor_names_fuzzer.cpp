// Arbitrary directory entry names (separated by zero bytes, which no name can
// hold) through the auditor's start-up scan and the run's classification rules.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "verify/checksum_manifest.h"
#include "verify/control_ids.h"
#include "verify/entry_classification.h"
#include "verify/near_names.h"
#include "verify/verification_run.h"
#include "verify_ui/startup_scan.h"

namespace auditor {
namespace {

// Each name is classified on its own, by its first ten bytes at most and its last three, and the
// start-up scan only sets two flags: whatever a longer input reaches, one of this many bytes
// (several names of every length that matters) reaches too. Longer ones only cost time.
constexpr std::size_t kMaxInputBytes = 256;

void CheckClass(std::string_view name, int mode, const EntryClass& c) {
  switch (c.kind) {
    case EntryClass::Skip:
      FUZZ_CHECK(c.updaterCaption == nullptr && !c.clearsStandardUpdaterLabel);
      break;
    case EntryClass::Image:
      FUZZ_CHECK(SlotIndex(c.slot) < kImageSlotCount);
      // Only an updater names a caption, and always does.
      FUZZ_CHECK((c.slot == ImageSlot::Updater) == (c.updaterCaption != nullptr));
      FUZZ_CHECK(!c.clearsStandardUpdaterLabel || c.slot == ImageSlot::MergedImage);
      // Images of a mode are recognised in that mode only; updaters in every mode.
      if (c.slot == ImageSlot::MergedImage) FUZZ_CHECK(mode == 1);
      if (c.slot != ImageSlot::MergedImage && c.slot != ImageSlot::Updater) FUZZ_CHECK(mode == 0);
      break;
    case EntryClass::Manifest:
      FUZZ_CHECK(ChecksumManifest::IsManifestName(name));
      FUZZ_CHECK(c.updaterCaption == nullptr && !c.clearsStandardUpdaterLabel);
      break;
  }
}

// One input through the code under test.
int FuzzOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> names;
  for (std::size_t start = 0; start <= all.size();) {
    const std::size_t end = std::min(all.find('\0', start), all.size());
    names.push_back(all.substr(start, end - start));
    start = end + 1;
  }

  // The start-up scan only ever sets its flags.
  AuditorState state;
  for (const std::string_view name : names) {
    const AuditorState before = state;
    ScanStartupName(name, state);
    FUZZ_CHECK(state.verifyMode == 0 || state.verifyMode == 1);
    FUZZ_CHECK(state.iplPresent == 0 || state.iplPresent == 1);
    FUZZ_CHECK(state.verifyMode >= before.verifyMode && state.iplPresent >= before.iplPresent);
  }
  const int radio = RadioCheckedAtStartup(state);
  FUZZ_CHECK(radio == ids::RadioSeparate || radio == ids::RadioMerged);
  const std::vector<int> disabled = ControlsDisabledAtStartup(state);
  FUZZ_CHECK(std::find(disabled.begin(), disabled.end(), radio) == disabled.end());

  for (const std::string_view name : names) {
    // The run's rules in both modes and in a mode no scan sets, classified once per mode.
    std::array<EntryClass, 3> classes;
    for (const int mode : {0, 1, 2}) {
      classes[mode] = ClassifyEntry(name, mode);
      CheckClass(name, mode, classes[mode]);
    }
    // A name the run recognises is never noted as not compared; one noted always says why.
    for (const int mode : {0, 1}) {
      const NearName likeness = ClassifyNearName(name, mode);
      if (classes[mode].kind != EntryClass::Skip) FUZZ_CHECK(likeness.kind == NearName::None);
      FUZZ_CHECK(likeness.why.empty() == (likeness.kind == NearName::None));
      if (likeness.kind == NearName::OtherMode) FUZZ_CHECK(classes[1 - mode].kind == EntryClass::Image);
    }
  }
  return 0;
}

}  // namespace
}  // namespace auditor

// Unless the command line sets -max_len, no input longer than kMaxInputBytes is made.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args(*argv, *argv + *argc);
  static std::string maxLen = "-max_len=" + std::to_string(auditor::kMaxInputBytes);
  const bool given = std::any_of(args.begin(), args.end(),
                                 [](const char* arg) { return std::string_view(arg).starts_with("-max_len="); });
  if (!given) args.push_back(maxLen.data());
  *argc = static_cast<int>(args.size());
  args.push_back(nullptr);  // argv's end, past argc
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return auditor::FuzzOneInput(data, size);
}
