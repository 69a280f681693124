// Whole verifications of a release folder held in memory: names, kinds and
// contents, manifests among them, through the start-up scan, the run, the notes
// and both reports, as image-auditor verifies a folder, SHA256SUMS and its
// signature among the entries. After every run it checks that success means every
// compared slot's digest equals its manifest's text, that a compared file whose
// SHA-256 differs from the one SHA256SUMS lists is never reported as matching the
// list, that the names only noted never change the result, and that the JSON parses. The
// input chooses test keys to trust: a folder then passes only with a list one of them signed.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "auditor_cli/audit.h"
#include "auditor_cli/exit_status.h"
#include "auditor_cli/report_format.h"
#include "platform/crypto/public_key.h"
#include "platform/crypto/sha256.h"
#include "platform/crypto/trusted_keys.h"
#include "platform/files/directory_listing.h"
#include "platform/memory/memory_files.h"
#include "testing/json_check.h"
#include "tests/fuzz/auditor_test_keys.h"
#include "tests/fuzz/fuzz_inputs.h"
#include "tests/fuzz/fuzz_support.h"
#include "verify/checksum_manifest.h"
#include "verify/entry_classification.h"
#include "verify/md5_checksum.h"
#include "verify/sha256_list.h"
#include "verify/signed_list.h"
#include "verify_ui/startup_scan.h"

namespace auditor {
namespace {

const std::string kFolder = platform::JoinPath("memory", "release");

constexpr platform::MemoryEntryKind kKinds[] = {
    platform::MemoryEntryKind::regular,     platform::MemoryEntryKind::folder,
    platform::MemoryEntryKind::unreadable,  platform::MemoryEntryKind::heldForWriting,
    platform::MemoryEntryKind::failingRead, platform::MemoryEntryKind::device,
    platform::MemoryEntryKind::shrunk,
};

// Per set of test keys (bit n: key n), the keys trusting them: loaded once, for every input.
class TestKeys {
 public:
  TestKeys() {
    for (std::size_t key = 0; key < fuzzing::kAuditorTestKeyCount; ++key) {
      for (unsigned set = 0; set < kSets; ++set) {
        if ((set & (1U << key)) == 0) continue;
        crypto::KeyLoad<crypto::PublicKey> load = crypto::PublicKey::FromPem(fuzzing::AuditorTestPublicKeyPem(key));
        if (!load.key) fuzzing::Check(false, "a test key does not load", __FILE__, __LINE__);
        fingerprints_[key] = load.key->Fingerprint();
        (void)sets_[set].Trust(std::move(*load.key));
      }
    }
  }
  // The keys of set; null for none, as the command passes none without --trust.
  const AuditKeys* Trusting(unsigned set) const { return set == 0 ? nullptr : &sets_[set]; }
  // Whether fingerprint is that of a key in set.
  bool InSet(unsigned set, const std::string& fingerprint) const {
    for (std::size_t key = 0; key < fuzzing::kAuditorTestKeyCount; ++key) {
      if ((set & (1U << key)) != 0 && fingerprints_[key] == fingerprint) return true;
    }
    return false;
  }

 private:
  static constexpr unsigned kSets = 1U << fuzzing::kAuditorTestKeyCount;
  std::array<AuditKeys, kSets> sets_;
  std::array<std::string, fuzzing::kAuditorTestKeyCount> fingerprints_;
};

const TestKeys& Keys() {
  static const TestKeys keys;
  return keys;
}

// The folder of the entries the folder can hold (a name taken twice is held once), less
// the names left out.
platform::MemoryFiles FolderOf(const fuzzing::AuditorRunInput& input, const std::vector<std::string>& leftOut) {
  platform::MemoryFiles files;
  files.AddFolder(kFolder);
  for (const auto& entry : input.entries) {
    if (std::find(leftOut.begin(), leftOut.end(), entry.name) != leftOut.end()) continue;
    (void)files.Add(kFolder, entry.name, kKinds[entry.kind], std::string(entry.bytes.begin(), entry.bytes.end()));
  }
  return files;
}

std::string Md5Of(const std::string& bytes) {
  CMD5Checksum md5;
  md5.Update(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
  return md5.FinalHex();
}

// Every slot's verdict agrees with its texts, and each text with the folder's bytes.
void CheckSlots(const AuditReport& report, platform::MemoryFiles& files) {
  const RunOutcome& outcome = report.outcome;
  for (std::size_t slot = 0; slot < kImageSlotCount; ++slot) {
    if (!outcome.files[slot].empty()) {
      const std::string* bytes = files.BytesOf(platform::JoinPath(kFolder, outcome.files[slot]));
      FUZZ_CHECK(bytes != nullptr);
      if (bytes != nullptr) FUZZ_CHECK(outcome.computed[slot] == Md5Of(*bytes));
    }
    if (!outcome.expectedFrom[slot].empty()) {
      const std::string* bytes = files.BytesOf(platform::JoinPath(kFolder, outcome.expectedFrom[slot]));
      FUZZ_CHECK(bytes != nullptr);
      ChecksumManifest manifest;
      if (bytes != nullptr) manifest.LoadBytes(*bytes);
      FUZZ_CHECK(outcome.expected[slot] == manifest.ExpectedFor(outcome.labels[slot]));
    }
    const SlotVerdict verdict = outcome.verdicts[slot];
    if (verdict == SlotVerdict::Matches) {
      FUZZ_CHECK(!outcome.computed[slot].empty() && outcome.computed[slot] == outcome.expected[slot]);
    }
    if (verdict == SlotVerdict::Differs) FUZZ_CHECK(outcome.computed[slot] != outcome.expected[slot]);
    if (verdict == SlotVerdict::NotFound) FUZZ_CHECK(outcome.computed[slot].empty());
  }
}

// A compared file that SHA256SUMS lists with a digest other than the file's SHA-256 is
// never reported as matching the list, and the folder fails the list's check.
void CheckListedDigests(const AuditReport& report, platform::MemoryFiles& files) {
  const SignedList list = ReadSignedList(kFolder, files);
  if (!list.listRead) return;
  const RunOutcome& outcome = report.outcome;
  for (std::size_t slot = 0; slot < kImageSlotCount; ++slot) {
    if (outcome.files[slot].empty()) continue;
    const std::string* bytes = files.BytesOf(platform::JoinPath(kFolder, outcome.files[slot]));
    if (bytes == nullptr) continue;
    const std::string sha256 = crypto::Sha256Hex(crypto::Sha256::Of(std::string_view(*bytes)));
    for (const Sha256Entry& entry : list.list.Entries()) {
      if (entry.name != outcome.files[slot] || entry.digest == sha256) continue;
      FUZZ_CHECK(report.listCheck.has_value());
      if (!report.listCheck) return;
      FUZZ_CHECK(report.listCheck->slots[slot] != ListedDigest::kMatches);
      FUZZ_CHECK(report.listCheck->failure != ListFailure::kNone);
    }
  }
}

int FuzzOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzing::AuditorRunInput input = fuzzing::DecodeAuditorRun(std::span(data, size));
  platform::MemoryFiles files = FolderOf(input, {});
  const AuditKeys* keys = Keys().Trusting(input.trusted);
  const AuditReport report = Audit(kFolder, nullptr, {}, keys, files);
  const RunOutcome& outcome = report.outcome;
  FUZZ_CHECK(outcome.listed);

  if (!report.result) {
    // Abandoned only for a recognised file that cannot be opened or read.
    FUZZ_CHECK(!report.error.empty());
    bool unreadableImage = false;
    for (const auto& entry : input.entries) {
      const bool image = ClassifyEntry(entry.name, report.state.verifyMode).kind == EntryClass::Image;
      const platform::MemoryEntryKind kind = kKinds[entry.kind];
      const bool readable = kind == platform::MemoryEntryKind::regular || kind == platform::MemoryEntryKind::shrunk;
      if (image && !readable) unreadableImage = true;
    }
    FUZZ_CHECK(unreadableImage);
  } else if (*report.result == 1) {
    FUZZ_CHECK(!outcome.failedManifest.empty() && !outcome.compared);
  } else {
    FUZZ_CHECK(outcome.compared);
    CheckSlots(report, files);
    CheckListedDigests(report, files);
    // Success only when every compared slot matched its manifest's text, the updater always among them.
    if (*report.result == 0) {
      for (const ImageSlot slot : ComparisonOrder(report.state.verifyMode)) {
        const SlotVerdict verdict = outcome.verdicts[SlotIndex(slot)];
        FUZZ_CHECK(verdict == SlotVerdict::Matches || (verdict == SlotVerdict::NotCompared && slot == ImageSlot::Ipl));
      }
    }
  }

  // The reports: JSON any reader accepts, a human report ending in a line end.
  const std::string json = JsonReport(report);
  const std::string error = testing_support::JsonError(json);
  if (!error.empty()) fuzzing::Check(false, error.c_str(), __FILE__, __LINE__);
  const std::string human = HumanReport(report);
  FUZZ_CHECK(!human.empty() && human.back() == '\n');
  // Without keys no folder is untrusted and no signature judged; a list that differs fails a
  // folder whose MD5s all match. With keys a folder passes only with a list signed by one of
  // them, and fails as untrusted whatever its MD5s say.
  const ListFailure failure = report.listCheck ? report.listCheck->failure : ListFailure::kNone;
  int status = report.result ? *report.result : kExitAbandoned;
  if (keys == nullptr) {
    FUZZ_CHECK(failure != ListFailure::kUntrusted);
    if (report.listCheck) FUZZ_CHECK(report.listCheck->signature.status != crypto::SignatureStatus::kValid);
    if (failure == ListFailure::kDiffers && status == kExitVerified) status = kExitListDiffers;
  } else {
    FUZZ_CHECK(failure != ListFailure::kDiffers);
    if (report.listCheck) {
      const crypto::SignatureVerdict& verdict = report.listCheck->signature;
      if (failure == ListFailure::kNone) FUZZ_CHECK(verdict.status == crypto::SignatureStatus::kValid);
      if (verdict.status == crypto::SignatureStatus::kValid) FUZZ_CHECK(Keys().InSet(input.trusted, verdict.key));
      FUZZ_CHECK(verdict.status != crypto::SignatureStatus::kNotChecked);
    }
    if (failure == ListFailure::kUntrusted && report.result) status = kExitUntrusted;
  }
  FUZZ_CHECK(ExitStatus(report) == status);

  // The names only noted never change the result: without them (those that set no flag of
  // the start-up scan) the run ends the same, slot by slot.
  std::vector<std::string> noted;
  for (const NearNameMet& near : outcome.nearNames) {
    AuditorState state;
    ScanStartupName(near.name, state);
    if (state.verifyMode == 0 && state.iplPresent == 0) noted.push_back(near.name);
  }
  if (noted.empty()) return 0;
  platform::MemoryFiles without = FolderOf(input, noted);
  const AuditReport again = Audit(kFolder, nullptr, {}, keys, without);
  FUZZ_CHECK(again.result == report.result);
  FUZZ_CHECK(again.error == report.error);
  FUZZ_CHECK(again.outcome.verdicts == outcome.verdicts);
  FUZZ_CHECK(again.outcome.computed == outcome.computed && again.outcome.expected == outcome.expected);
  return 0;
}

}  // namespace
}  // namespace auditor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return auditor::FuzzOneInput(data, size);
}
