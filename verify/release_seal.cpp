// Sealing a release folder.
#include "verify/release_seal.h"

#include <array>

#include "platform/files/directory_listing.h"
#include "platform/files/file.h"
#include "platform/files/file_writer.h"
#include "verify/entry_classification.h"
#include "verify/md5_checksum.h"

namespace auditor {

namespace {

// True when a run of a folder in state compares slot.
bool Compared(ImageSlot slot, const AuditorState& state) {
  if (slot == ImageSlot::Ipl && !state.iplPresent) return false;
  for (const ImageSlot s : ComparisonOrder(state.verifyMode)) {
    if (s == slot) return true;
  }
  return false;
}

}  // namespace

SealPlan PlanSeal(const std::string& dir, const AuditorState& state, const std::string& manifestName, bool force) {
  SealPlan plan;
  platform::DirectoryListing listing(dir);
  if (!listing.IsOpen()) {
    plan.refusal = "the folder cannot be listed: " + listing.ErrorText();
    return plan;
  }
  std::array<std::string, kImageSlotCount> files;
  bool downloadVariant = false;  // a merged .OUT image: a run asks for the download updater's label
  for (std::string name; listing.Next(name);) {
    const EntryClass entry = ClassifyEntry(name, state.verifyMode);
    if (entry.kind == EntryClass::Manifest) {
      if (force && name == manifestName) continue;
      plan.refusal = "a manifest exists already: " + name +
                     (name == manifestName ? " (--force replaces it)" : " (a run would read it too)");
      return plan;
    }
    if (entry.kind != EntryClass::Image || !Compared(entry.slot, state)) continue;
    std::string& file = files[SlotIndex(entry.slot)];
    if (!file.empty()) {
      plan.refusal = "two files claim the ";
      plan.refusal += SlotName(entry.slot);
      plan.refusal += " slot: ";
      plan.refusal += file;
      plan.refusal += " and ";
      plan.refusal += name;
      return plan;
    }
    file = name;
    downloadVariant = downloadVariant || entry.clearsStandardUpdaterLabel;
  }

  // Lines in the order of the labels' table; the updater last, under the label a run asks for.
  static constexpr ImageSlot kOrder[] = {ImageSlot::Kernel, ImageSlot::Eboot,       ImageSlot::Sboot,
                                         ImageSlot::Ipl,    ImageSlot::MergedImage, ImageSlot::Updater};
  for (const ImageSlot slot : kOrder) {
    const std::string& file = files[SlotIndex(slot)];
    if (file.empty()) continue;
    std::string digest;
    try {
      digest = CMD5Checksum::DigestOfPath(platform::JoinPath(dir, file));
    } catch (const platform::CFileException& e) {
      plan.refusal = "cannot read " + file + ": " + e.ErrorText();
      plan.manifest.clear();
      return plan;
    }
    const char* label = slot != ImageSlot::Updater ? TraitsOf(slot).label
                        : downloadVariant          ? kDownloadUpdaterLabel
                                                   : kStandardUpdaterLabel;
    plan.manifest += std::string(label) + " " + digest + "\r\n";
  }
  if (plan.manifest.empty()) plan.refusal = "no file of any slot the folder's mode compares";
  return plan;
}

bool WriteSeal(const std::string& dir, const SealPlan& plan, const std::string& manifestName, bool force,
               std::string& error) {
  return platform::WriteFileInPlace(dir, manifestName, plan.manifest, force, error) == platform::WriteFailure::none;
}

}  // namespace auditor
