// The six kinds of release file a run verifies, with their fields, labels and codes.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "verify/control_ids.h"

namespace auditor {

// The six kinds of release file a run verifies.
enum class ImageSlot { Kernel, Eboot, Sboot, Ipl, MergedImage, Updater };

constexpr std::size_t kImageSlotCount = 6;

// Index of a slot in per-slot arrays.
constexpr std::size_t SlotIndex(ImageSlot slot) { return static_cast<std::size_t>(slot); }

// The slot's name in reports: "kernel", "eboot", "sboot", "ipl", "merged" or "updater".
constexpr const char* SlotName(ImageSlot slot) {
  constexpr std::array<const char*, kImageSlotCount> kNames = {"kernel", "eboot", "sboot", "ipl", "merged", "updater"};
  return kNames[SlotIndex(slot)];
}

// The slots a run compares with separate images and with a merged image, in the order it compares them.
inline constexpr std::array<ImageSlot, 5> kSeparateComparisonOrder = {
    ImageSlot::Kernel, ImageSlot::Eboot, ImageSlot::Sboot, ImageSlot::Ipl, ImageSlot::Updater};
inline constexpr std::array<ImageSlot, 2> kMergedComparisonOrder = {ImageSlot::MergedImage, ImageSlot::Updater};

// The slots a run compares in verifyMode, in the order it compares them.
constexpr std::span<const ImageSlot> ComparisonOrder(int verifyMode) {
  return verifyMode == 0 ? std::span<const ImageSlot>(kSeparateComparisonOrder)
                         : std::span<const ImageSlot>(kMergedComparisonOrder);
}

// Manifest labels of the updater, chosen by StandardUpdaterLabel.
constexpr const char kStandardUpdaterLabel[] = "FirmLoader :";
constexpr const char kDownloadUpdaterLabel[] = "DLFirmLoader :";

// What belongs to one slot in the dialog, the manifest and the result codes.
struct SlotTraits {
  int upperField;      // computed digest ("ORIGINAL :")
  int lowerField;      // expected digest ("COMPARE :")
  const char* label;   // manifest label (the updater's depends on StandardUpdaterLabel)
  int notFoundResult;  // no file of the slot digested
  int differsResult;   // computed and expected texts differ
};

// The traits of slot.
constexpr SlotTraits TraitsOf(ImageSlot slot) {
  constexpr std::array<SlotTraits, kImageSlotCount> kTraits = {{
      {ids::KernelUpper, ids::KernelLower, "Kernel :", 2, 8},
      {ids::EbootUpper, ids::EbootLower, "EBOOT :", 3, 9},
      {ids::SbootUpper, ids::SbootLower, "SBOOT :", 4, 10},
      {ids::IplUpper, ids::IplLower, "IPL :", 5, 11},
      {ids::MergedUpper, ids::MergedLower, "MERGED :", 6, 12},
      {ids::UpdaterUpper, ids::UpdaterLower, kStandardUpdaterLabel, 7, 13},
  }};
  return kTraits[SlotIndex(slot)];
}

}  // namespace auditor
