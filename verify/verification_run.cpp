// One verification run: list the folder, digest and load what is recognised,
// then compare slot by slot.
#include "verify/verification_run.h"

#include <span>

#include "platform/files/directory_listing.h"
#include "platform/files/file_source.h"
#include "verify/checksum_manifest.h"
#include "verify/control_ids.h"
#include "verify/entry_classification.h"
#include "verify/md5_checksum.h"

namespace auditor {

namespace {

constexpr VerifyResult kSuccess = 0;
constexpr VerifyResult kManifestNotFound = 1;

class Run {
 public:
  Run(ControlTexts& dialog, AuditorState& state, DigestProgress* progress, RunOutcome& outcome, FileDigester* digester,
      platform::FileSource& files)
      : dialog_(dialog), state_(state), progress_(progress), out_(outcome), digester_(digester), files_(files) {}

  VerifyResult Execute(const std::string& dir) {
    // The slot texts start empty.
    out_ = RunOutcome{};

    // List the folder; no field is written when that fails.
    const std::unique_ptr<platform::FolderListing> opened = files_.ListFolder(dir);
    platform::FolderListing& listing = *opened;
    if (!listing.IsOpen()) {
      out_.listError = listing.ErrorText();
      return kManifestNotFound;
    }
    out_.listed = true;

    // Every entry in the listing's own order.
    std::string name;
    while (listing.Next(name)) {
      const std::string path = platform::JoinPath(dir, name);
      const EntryClass entry = ClassifyEntry(name, state_.verifyMode);
      if (entry.kind == EntryClass::Image) {
        Digest(entry, path, name);
      } else if (entry.kind == EntryClass::Manifest) {
        // A manifest that cannot be loaded ends the run: nothing more is listed or compared.
        if (!ReadManifest(path, name)) return kManifestNotFound;
      } else if (NearName likeness = ClassifyNearName(name, state_.verifyMode); likeness.kind != NearName::None) {
        out_.nearNames.push_back({name, std::move(likeness)});
      }
    }

    // Compare the slots; the first failure is the result.
    return Compare();
  }

 private:
  bool Separate() const { return state_.verifyMode == 0; }

  void Digest(const EntryClass& entry, const std::string& path, const std::string& name) {
    // A file that cannot be opened or read leaves here as CFileException.
    std::string& computed = out_.computed[SlotIndex(entry.slot)];
    computed = digester_ != nullptr ? digester_->Digest(path, name, progress_)
                                    : CMD5Checksum::DigestOfPath(files_, path, progress_);
    std::string& file = out_.files[SlotIndex(entry.slot)];
    if (!file.empty()) out_.passedOver[SlotIndex(entry.slot)].push_back(file);
    file = name;
    dialog_.SetControlText(TraitsOf(entry.slot).upperField, computed);
    if (entry.updaterCaption != nullptr) dialog_.SetControlText(ids::UpdaterGroup, entry.updaterCaption);
    if (entry.clearsStandardUpdaterLabel) state_.standardUpdaterLabel = false;
  }

  bool ReadManifest(const std::string& path, const std::string& name) {
    ChecksumManifest manifest;
    if (!manifest.Load(path, files_)) {
      out_.failedManifest = name;
      out_.manifestError = manifest.LoadError();
      return false;
    }
    manifestName_ = name;
    out_.manifests.push_back({name, manifest.text()});
    if (Separate()) {
      Expect(manifest, ImageSlot::Kernel);
      Expect(manifest, ImageSlot::Eboot);
      Expect(manifest, ImageSlot::Sboot);
      if (state_.iplPresent) Expect(manifest, ImageSlot::Ipl);
    } else if (manifest.Contains(LabelOf(ImageSlot::MergedImage))) {
      Expect(manifest, ImageSlot::MergedImage);
    }
    Expect(manifest, ImageSlot::Updater);
    if (manifest.Contains(LabelOf(ImageSlot::Ipl))) manifestListsIpl_ = true;
    return true;
  }

  // The slot's manifest label; the updater's as it stands at this moment of the run.
  const char* LabelOf(ImageSlot slot) const { return LabelFor(slot, state_); }

  void Expect(const ChecksumManifest& manifest, ImageSlot slot) {
    std::string& expected = out_.expected[SlotIndex(slot)];
    expected = manifest.ExpectedFor(LabelOf(slot));
    out_.labels[SlotIndex(slot)] = LabelOf(slot);
    out_.expectedFrom[SlotIndex(slot)] = manifestName_;
    dialog_.SetControlText(TraitsOf(slot).lowerField, expected);
  }

  SlotVerdict VerdictOf(ImageSlot slot) const {
    const std::string& computed = out_.computed[SlotIndex(slot)];
    if (computed.empty()) return SlotVerdict::NotFound;
    return computed == out_.expected[SlotIndex(slot)] ? SlotVerdict::Matches : SlotVerdict::Differs;
  }

  // The IPL slot is compared when an IPL image was digested. Without one it is
  // missing only when the folder is expected to carry one (a start-up name
  // began "ipl"/"IPL") and a manifest lists it; otherwise it is skipped. Either
  // way the updater after it is still compared, and a missing or differing IPL
  // image is never reported as success.
  SlotVerdict IplVerdict() const {
    if (!out_.computed[SlotIndex(ImageSlot::Ipl)].empty()) return VerdictOf(ImageSlot::Ipl);
    if (state_.iplPresent && manifestListsIpl_) return SlotVerdict::NotFound;
    return SlotVerdict::NotCompared;
  }

  VerifyResult Compare() {
    out_.compared = true;
    const std::span<const ImageSlot> order = ComparisonOrder(state_.verifyMode);
    // The first failure in this order is the result; every slot still gets its verdict.
    VerifyResult result = kSuccess;
    for (const ImageSlot slot : order) {
      const SlotVerdict verdict = slot == ImageSlot::Ipl ? IplVerdict() : VerdictOf(slot);
      out_.verdicts[SlotIndex(slot)] = verdict;
      if (result != kSuccess) continue;
      if (verdict == SlotVerdict::NotFound) result = TraitsOf(slot).notFoundResult;
      if (verdict == SlotVerdict::Differs) result = TraitsOf(slot).differsResult;
    }
    return result;
  }

  ControlTexts& dialog_;
  AuditorState& state_;
  DigestProgress* progress_;
  RunOutcome& out_;
  FileDigester* digester_;  // null: MD5 alone
  platform::FileSource& files_;
  bool manifestListsIpl_ = false;  // a manifest of this run has an "IPL :" entry
  std::string manifestName_;       // the manifest being read
};

}  // namespace

const char* LabelFor(ImageSlot slot, const AuditorState& state) {
  if (slot != ImageSlot::Updater) return TraitsOf(slot).label;
  return state.standardUpdaterLabel ? kStandardUpdaterLabel : kDownloadUpdaterLabel;
}

VerifyResult RunVerification(ControlTexts& dialog, AuditorState& state, const std::string& workingDirectory,
                             DigestProgress* progress, RunOutcome& outcome, FileDigester* digester,
                             platform::FileSource& files) {
  return Run(dialog, state, progress, outcome, digester, files).Execute(workingDirectory);
}

VerifyResult RunVerification(ControlTexts& dialog, AuditorState& state, const std::string& workingDirectory,
                             DigestProgress* progress) {
  RunOutcome outcome;
  return RunVerification(dialog, state, workingDirectory, progress, outcome);
}

}  // namespace auditor
