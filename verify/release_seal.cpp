// Sealing a release folder.
#include "verify/release_seal.h"

#include <array>

#include "platform/files/directory_listing.h"
#include "platform/files/file.h"
#include "verify/entry_classification.h"
#include "verify/md5_checksum.h"

namespace auditor {

namespace {

// A slot as a refusal names it: what the file is and the names a run takes for it.
const char* Wanted(ImageSlot slot) {
  switch (slot) {
    case ImageSlot::Kernel:
      return "a kernel image (nk*out or NK*OUT)";
    case ImageSlot::Eboot:
      return "an EBOOT image (eb*out or EB*OUT)";
    case ImageSlot::Sboot:
      return "an SBOOT image (sb*out or SB*OUT)";
    case ImageSlot::Ipl:
      return "an IPL image (ip*out or IP*OUT)";
    case ImageSlot::MergedImage:
      return "a merged image (tz*pfu or TZ*PFU, or qu*out or QU*OUT)";
    case ImageSlot::Updater:
      break;
  }
  return "an updater (FirmLoader*exe or DLFirmLoad*exe)";
}

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// The slots every run of a folder in state requires a file for: a missing one
// is a failure. The IPL slot is not among them: a manifest without an "IPL :"
// entry lets a folder without an IPL image pass.
std::vector<ImageSlot> RequiredSlots(const AuditorState& state) {
  if (state.verifyMode == 1) return {ImageSlot::MergedImage, ImageSlot::Updater};
  return {ImageSlot::Kernel, ImageSlot::Eboot, ImageSlot::Sboot, ImageSlot::Updater};
}

// What the listing of a folder holds for a seal.
struct Listing {
  std::array<std::vector<std::string>, kImageSlotCount> files;  // per slot, in listing order
  std::vector<std::string> otherMode;                           // release files of the other mode
  bool downloadVariant = false;  // a merged .OUT image: a run asks for the download updater's label
};

std::string ModeWords(const AuditorState& state) { return state.verifyMode == 1 ? "merged-image" : "separate-images"; }

void RefuseMissingSlots(const Listing& listing, const AuditorState& state, SealPlan& plan) {
  std::vector<std::string> missing;
  for (const ImageSlot slot : RequiredSlots(state)) {
    if (listing.files[SlotIndex(slot)].empty()) missing.emplace_back(Wanted(slot));
  }
  if (missing.empty()) return;
  plan.refusals.push_back("a run of a " + ModeWords(state) + " folder needs " + Listed(missing) +
                          ", and the folder has none: add " + (missing.size() == 1 ? "it" : "them") +
                          ", then seal again");
}

void RefuseOtherMode(const Listing& listing, const AuditorState& state, const std::string& mergedBy, SealPlan& plan) {
  if (listing.otherMode.empty()) return;
  const bool one = listing.otherMode.size() == 1;
  std::string refusal = Listed(listing.otherMode) + (one ? " is " : " are ");
  if (state.verifyMode == 1) {
    refusal += std::string(one ? "a separate image" : "separate images") +
               ", which a run does not compare in a merged-image folder (";
    refusal += mergedBy.empty() ? std::string("the folder is one") : "the name " + mergedBy + " makes the folder one";
    refusal +=
        "): move " + std::string(one ? "it" : "them") + " or the merged image to a folder of its own, then seal again";
  } else {
    refusal += std::string(one ? "a merged image" : "merged images") +
               ", which a run does not compare in a separate-images folder (merged-image mode needs a name "
               "ending in pfu or PFU or beginning with quillbox or QUILLBOX): move " +
               (one ? "it" : "them") + " to a folder of its own, then seal again";
  }
  plan.refusals.push_back(refusal);
}

void RefuseSharedSlots(const Listing& listing, SealPlan& plan) {
  for (std::size_t i = 0; i < kImageSlotCount; ++i) {
    const std::vector<std::string>& files = listing.files[i];
    if (files.size() < 2) continue;
    plan.refusals.push_back((files.size() == 2 ? std::string("two") : std::to_string(files.size())) +
                            " files claim the " + SlotName(static_cast<ImageSlot>(i)) + " slot: " + Listed(files) +
                            "; a run digests only the one listed last: keep one, then seal again");
  }
}

// An IPL image in a folder where no name begins "ipl" or "IPL": the run
// digests it but never reads the "IPL :" entry, so it can never match.
void RefuseUnreadIpl(const Listing& listing, const AuditorState& state, SealPlan& plan) {
  if (state.verifyMode != 0 || state.iplPresent != 0) return;
  for (const std::string& name : listing.files[SlotIndex(ImageSlot::Ipl)]) {
    plan.refusals.push_back(name +
                            " is an IPL image, but no name in the folder begins with ipl or IPL, so a run never "
                            "reads its \"IPL :\" entry: rename it to begin with IPL, then seal again");
  }
}

}  // namespace

SealPlan PlanSeal(const std::string& dir, const AuditorState& state, const std::string& manifestName, bool force,
                  const std::string& mergedBy, FileDigester* digester) {
  SealPlan plan;
  platform::DirectoryListing directory(dir);
  if (!directory.IsOpen()) {
    plan.refusals.push_back("the folder cannot be listed: " + directory.ErrorText());
    return plan;
  }
  Listing listing;
  for (std::string name; directory.Next(name);) {
    const EntryClass entry = ClassifyEntry(name, state.verifyMode);
    if (entry.kind == EntryClass::Manifest) {
      if (force && name == manifestName) continue;
      plan.refusals.push_back(
          "a manifest exists already: " + name +
          (name == manifestName ? " (--force replaces it)" : " (a run would read it too: remove or rename it)"));
    } else if (entry.kind == EntryClass::Image) {
      listing.files[SlotIndex(entry.slot)].push_back(name);
      listing.downloadVariant = listing.downloadVariant || entry.clearsStandardUpdaterLabel;
    } else if (ClassifyEntry(name, state.verifyMode == 0 ? 1 : 0).kind == EntryClass::Image) {
      listing.otherMode.push_back(name);
    }
  }
  RefuseMissingSlots(listing, state, plan);
  RefuseOtherMode(listing, state, mergedBy, plan);
  RefuseSharedSlots(listing, plan);
  RefuseUnreadIpl(listing, state, plan);
  if (!plan.refusals.empty()) return plan;

  // Lines in the order of the labels' table; the updater last, under the label a run asks for.
  static constexpr ImageSlot kOrder[] = {ImageSlot::Kernel, ImageSlot::Eboot,       ImageSlot::Sboot,
                                         ImageSlot::Ipl,    ImageSlot::MergedImage, ImageSlot::Updater};
  for (const ImageSlot slot : kOrder) {
    const std::vector<std::string>& files = listing.files[SlotIndex(slot)];
    if (files.empty()) continue;
    std::string digest;
    try {
      const std::string path = platform::JoinPath(dir, files.front());
      digest = digester != nullptr ? digester->Digest(path, files.front(), nullptr) : CMD5Checksum::DigestOfPath(path);
    } catch (const platform::CFileException& e) {
      plan.refusals.push_back("cannot read " + files.front() + ": " + e.ErrorText());
      continue;
    }
    const char* label = slot != ImageSlot::Updater ? TraitsOf(slot).label
                        : listing.downloadVariant  ? kDownloadUpdaterLabel
                                                   : kStandardUpdaterLabel;
    plan.manifest += std::string(label) + " " + digest + "\r\n";
  }
  if (!plan.refusals.empty()) plan.manifest.clear();
  return plan;
}

}  // namespace auditor
