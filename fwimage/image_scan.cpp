/*
 * Searches the device for firmware to install and decides whether what it found is an acceptable
 * set. ScanImage clears the found names, then FindPFUImageFile looks for packages on the storage
 * card and, failing that, in the root, validating every match through CountAccepted. A single
 * accepted package must pass the hardware revision gate for all three blocks. With no accepted
 * package, and outside quiet mode, FindImageFile looks for separate SBOOT, EBOOT and flash images
 * on the card instead. Counts above one are refused, CombinationOutcome judges which parts may go
 * together, and each candidate and refusal is passed to ctx.observer when one is set.
 */
#include "fwimage/image_scan.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fwimage/debug_log.h"
#include "fwimage/image_validation.h"
#include "fwimage/package_validation.h"

namespace firmloader {
namespace {

// The package search builds its paths in 260 wide characters, NUL included.
constexpr std::size_t kPackagePathLength = kWideTextLength;

// Leaves room for the terminating NUL: with a length of 260, a path of 259 characters fits and one
// of 260 does not.
bool Fits(std::u16string_view path, std::size_t bufferLength) { return path.size() + 1 <= bufferLength; }

// Why a quiet-mode package name is not a plain file name on the card or in the root; empty when it is.
std::u16string_view RefusedPackageName(std::string_view name) {
  // The tests run in this order and the first hit names the cause, so "a/..b" is reported as a
  // path separator.
  if (name.find_first_of("\\/") != std::string_view::npos) return u"path separator";
  if (name.find(':') != std::string_view::npos) return u"drive colon";
  if (name.find("..") != std::string_view::npos) return u"'..'";
  if (name.find_first_of("*?") != std::string_view::npos) return u"wildcard";
  return {};
}

void Report(FirmLoaderContext& ctx, std::u16string_view path, ImageKind kind, std::uint8_t result, Refusals refusals,
            crypto::SignatureVerdict signature) {
  // Nothing is built when no observer is attached; the ok flag is true only for CHK_OK.
  if (ctx.observer != nullptr) {
    ctx.observer->OnCandidate(
        ScanCandidate{std::u16string(path), kind, result, result == CHK_OK, std::move(refusals), std::move(signature)});
  }
}

// Tells the observer why the scan refuses what it found.
void Refuse(FirmLoaderContext& ctx, const Refusal& refusal) {
  if (ctx.observer != nullptr) ctx.observer->OnScanRefusal(refusal);
}

// The 8-bit form of a short ASCII text of the scan.
std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

std::u16string DevicePath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path;
  path.reserve(folder.size() + name.size());
  // No separator is inserted, so the name is appended to folder exactly as given.
  return path.append(folder).append(name);
}

// Validates every match of search (in folder) with check(path, why, signature) and reports it; counts the CHK_OK ones
// and leaves the last counted name in destination. Names whose path does not fit in pathLength
// wide characters (NUL included) are skipped, never cut short and opened.
template <typename Check>
int CountAccepted(FirmLoaderContext& ctx, platform::DeviceFileSearch& search, std::u16string_view folder,
                  std::size_t pathLength, ImageKind kind, WideText260& destination, Check check) {
  int count = 0;
  // A do-while is used because FindFirst already stands on the first match. The continue also
  // jumps to Next, so a skipped name does not end the loop.
  do {
    const std::u16string& name = search.Name();
    const std::u16string path = DevicePath(folder, name);
    if (!Fits(path, pathLength)) {
      DebugLine(ctx.debug, u"[FirmLoader] |%d| Name '%s' Is Too Long! Skipped.\r\n", {__LINE__, name});
      continue;
    }
    Refusals refusals;
    crypto::SignatureVerdict signature;
    // Refusal reasons are gathered only when an observer will receive them.
    const std::uint8_t result = check(path, ctx.observer != nullptr ? &refusals : nullptr, &signature);
    Report(ctx, path, kind, result, std::move(refusals), std::move(signature));
    if (result == CHK_OK) {
      ++count;
      // Each accepted match overwrites destination, so when several are accepted the last one's
      // name remains; ScanImage refuses a count above one later.
      SetWideText(destination, name);
    }
  } while (search.Next());
  return count;
}

// True when text (a converted revision) is one of AcceptedRevisions.
bool IsGateRevision(std::u16string_view text) {
  // Both sides pass through VersionText, so an accepted revision is compared in the same converted
  // form as the block's text.
  return std::any_of(AcceptedRevisions.begin(), AcceptedRevisions.end(),
                     [&](std::string_view revision) { return VersionText(revision) == text; });
}

}  // namespace

ScanOutcome CombinationOutcome(bool sbootFound, bool ebootFound, bool nkFound) {
  // With SBOOT, both EBOOT and NK are required; without it, EBOOT, NK or both suffice. For
  // example, SBOOT with EBOOT alone gives ERR_FILE_COMBINATION, NK alone gives ERR_NONE, and no
  // part at all is a combination error.
  if (sbootFound) return (ebootFound && nkFound) ? ERR_NONE : ERR_FILE_COMBINATION;
  return (ebootFound || nkFound) ? ERR_NONE : ERR_FILE_COMBINATION;
}

int FindPFUImageFile(FirmLoaderContext& ctx, WideText260& destination, ImageInfoBlock& newSbootInfo,
                     ImageInfoBlock& newEbootInfo, ImageInfoBlock& newNkInfo, std::uint32_t& presence) {
  FirmLoaderState& state = ctx.state;
  platform::DebugOutput& log = ctx.debug;
  const bool quiet = (state.OptionFlags & OPTION_QUIET) != 0;

  // What to look for: quiet, the name in pfuFileName; interactive, the package pattern.
  std::u16string wanted;
  if (quiet) {
    DebugLine(log, u"[FirmLoader] Find PFU Image(w/ QUIET)\r\n");
    const std::string name = ctx.sharedArgs.PfuFileName();
    // An empty name returns before PackageNameGiven is set, which makes ScanImage answer
    // ERR_FILE_NONAME.
    if (name.empty()) {
      DebugLine(log, u"[FirmLoader] -q option requires file name.\r\n");
      return 0;
    }
    // Set before the name checks, so a refused name still counts as given and the scan ends as not
    // found rather than as missing a name.
    state.PackageNameGiven = 1;
    // The name must name a file on the card or in the root, nothing else.
    if (const std::u16string_view why = RefusedPackageName(name); !why.empty()) {
      DebugLine(log, u"[FirmLoader] |%d| Package name '%S' is not a plain file name (%s)!\r\n", {__LINE__, name, why});
      Refuse(ctx, Refusal{RefusalCause::packageNameRefused, 0, "", Narrow(why), name, {"a plain file name"}, 0});
      return 0;
    }
    // %S widens the 8-bit name, which is then searched as it stands.
    wanted = WideFormat(u"%S", {name});
  } else {
    DebugLine(log, u"[FirmLoader] Find PFU Image(wo/ QUIET)\r\n");
    wanted = PatternOfKind(ImageKind::package);
  }

  // Start the search: the card first, then the root.
  auto searchIn = [&](std::u16string_view path) -> std::unique_ptr<platform::DeviceFileSearch> {
    // An over-long path is refused before FindFirst sees it. Only quiet mode reports this to the
    // observer, because the interactive search text is the fixed package pattern.
    if (!Fits(path, kPackagePathLength)) {
      DebugLine(log, u"[FirmLoader] |%d| Path '%s' Is Too Long!\r\n", {__LINE__, path});
      if (quiet) {
        Refuse(ctx, Refusal{RefusalCause::packageNameRefused,
                            0,
                            "",
                            "too long",
                            ctx.sharedArgs.PfuFileName(),
                            {"a device path of at most " + std::to_string(kPackagePathLength - 1) + " characters"},
                            0});
      }
      return nullptr;
    }
    return ctx.files.FindFirst(path);
  };
  // The card is searched first, and the root is tried only when the card search returns nothing.
  std::unique_ptr<platform::DeviceFileSearch> search = searchIn(DevicePath(kStorageCardFolder, wanted));
  const bool onCard = search != nullptr;
  if (onCard) {
    DebugLine(log, u"[FirmLoader] Found PFU Image in SD\r\n");
    // PackageOnCard and PackageInRoot let ScanImage tell later that a package file existed even if
    // none was accepted.
    state.PackageOnCard = 1;
  } else {
    const std::u16string rootPath = DevicePath(kRootFolder, wanted);
    search = searchIn(rootPath);
    if (!search) {
      if (quiet) {
        DebugLine(log, u"[FirmLoader] Can't not find file\r\n");
        // A root path that did not fit was already refused inside searchIn, so packageNotFound is
        // sent only for a path that was actually searched.
        if (Fits(rootPath, kPackagePathLength)) {
          Refuse(ctx,
                 Refusal{RefusalCause::packageNotFound, 0, "", "package name", ctx.sharedArgs.PfuFileName(), {}, 0});
        }
      } else {
        DebugLine(log, u"[FirmLoader] |%d| FindFirstFile('%s') Failed!(errno=%d)\r\n",
                  {__LINE__, rootPath, ctx.files.LastError()});
      }
      return 0;
    }
    DebugLine(log, u"[FirmLoader] Found PFU Image in FAT\r\n");
    state.PackageInRoot = 1;
  }

  // Validate every match; only CHK_OK counts.
  const int count = CountAccepted(
      ctx, *search, onCard ? kStorageCardFolder : kRootFolder, kPackagePathLength, ImageKind::package, destination,
      [&](std::u16string_view path, Refusals* why, crypto::SignatureVerdict* signature) {
        // Every match is checked against the same three blocks and presence word, which ScanImage
        // passes in by reference.
        return CheckPFUImageFile(ctx, path, newSbootInfo, newEbootInfo, newNkInfo, presence, why, signature);
      });
  search.reset();  // FindClose

  DebugLine(log, u"[FirmLoader] FindPFUImageFile: %d\r\n", {count});
  return count;
}

int FindImageFile(FirmLoaderContext& ctx, ImageKind kind, WideText260& destination, ImageInfoBlock* newInfo,
                  const ImageInfoBlock* currentInfo) {
  platform::DebugOutput& log = ctx.debug;
  const std::u16string_view pattern = PatternOfKind(kind);
  // Separate images are searched on the card only, never in the root.
  const std::u16string searchPath = DevicePath(kStorageCardFolder, pattern);
  DebugLine(log, u"[FirmLoader] FindImageFile: %s\r\n", {searchPath});

  auto search = ctx.files.FindFirst(searchPath);
  if (!search) {
    DebugLine(log, u"[FirmLoader] |%d| FindFirstFile('%s') Failed!(errno=%d)\r\n",
              {__LINE__, pattern, ctx.files.LastError()});
    return 0;
  }
  int count = 0;
  // Only a call that supplies both blocks validates its matches; the fallback call from ScanImage
  // passes null pointers.
  if (newInfo != nullptr && currentInfo != nullptr) {
    // The path buffer holds the card folder and at most 37 name characters.
    count = CountAccepted(ctx, *search, kStorageCardFolder, kImagePathLength, kind, destination,
                          [&](std::u16string_view path, Refusals* why, crypto::SignatureVerdict* signature) {
                            return CheckImageFile(ctx, kind, path, *newInfo, *currentInfo, why, signature);
                          });
  } else {
    SetWideText(destination, search->Name());  // the first match, not validated, not counted
  }
  search.reset();  // FindClose

  DebugLine(log, u"[FirmLoader] FindImageFile: %d\r\n", {count});
  return count;
}

ScanOutcome ScanImage(FirmLoaderContext& ctx) {
  FirmLoaderState& state = ctx.state;
  platform::DebugOutput& log = ctx.debug;
  const bool quiet = (state.OptionFlags & OPTION_QUIET) != 0;

  // Clear the found names, search packages.
  state.SbootFile.fill(0);
  state.EbootFile.fill(0);
  state.NkFile.fill(0);
  state.PackageFile.fill(0);
  state.SignatureRefused = 0;
  const int n = FindPFUImageFile(ctx, state.PackageFile, state.NewSbootInfo, state.NewEbootInfo, state.NewNkInfo,
                                 state.ImagePresence);
  // Checked before n, so in quiet mode a missing name ends the scan whatever the search returned.
  if (quiet && state.PackageNameGiven == 0) {
    Refuse(ctx, Refusal{RefusalCause::noPackageName, 0, "", "package name", "", {}, 0});
    return ERR_FILE_NONAME;
  }

  bool sbootFound = false, ebootFound = false, nkFound = false;
  if (n > 0) {
    // The revision gate over the blocks the package validations left.
    const struct {
      const char* part;
      const ImageInfoBlock& block;
      std::uint32_t presentBit;
    } gate[] = {{"SBOOT", state.NewSbootInfo, PRESENT_SBOOT},
                {"EBOOT", state.NewEbootInfo, PRESENT_EBOOT},
                {"NK", state.NewNkInfo, PRESENT_NK}};
    std::u16string revisions[3];
    // The gate demands a revision from all three blocks, even for parts the package does not hold.
    // A package without SBOOT is therefore refused here with ERR_FILE_NOTFOUND unless an earlier
    // candidate left an SBOOT block with a revision.
    for (std::size_t i = 0; i < 3; ++i) {
      revisions[i] = VersionText(gate[i].block.hwRevision());
      if (revisions[i].empty()) {
        // A part the package does not hold leaves its block as an earlier candidate left it.
        const bool held = (state.ImagePresence & gate[i].presentBit) != 0;
        // The first empty revision ends the scan; the field text tells whether the part was held
        // but blank or was absent from the package.
        Refuse(ctx, Refusal{RefusalCause::revisionGate, 0, gate[i].part, held ? "hwRevision" : "part", "",
                            AcceptedRevisionTexts(), 0});
        return ERR_FILE_NOTFOUND;
      }
    }
    DebugLine(log, u"[FirmLoader] ScanImage02 : SB[%s], EB[%s], NK[%s]\r\n",
              {revisions[0], revisions[1], revisions[2]});
    bool gatePassed = true;
    // Unlike the empty check above, this loop reports every failing part before the scan gives up.
    for (std::size_t i = 0; i < 3; ++i) {
      if (IsGateRevision(revisions[i])) continue;
      gatePassed = false;
      Refuse(ctx, Refusal{RefusalCause::revisionGate, 0, gate[i].part, "hwRevision",
                          std::string(gate[i].block.hwRevision()), AcceptedRevisionTexts(), 0});
    }
    if (!gatePassed) return ERR_FILE_NOTFOUND;

    // One package or several.
    DebugLine(log, u"[FirmLoader] Found PFU Image!\r\n");
    // Several accepted packages are refused only after the gate has checked the blocks the
    // validations left.
    if (n > 1) {
      SetWideText(state.ErrorText, u"Error: Multiple 'TZ480' image files are not allowed!");
      DebugLine(log, u"[FirmLoader] |%d| ERR_FILE_MULTICOPYES\r\n", {__LINE__});
      Refuse(ctx, Refusal{RefusalCause::multipleCopies, 0, "package", "count", std::to_string(n), {"1"}, 0});
      return ERR_FILE_MULTICOPYES;
    }
    // The package's presence bits, not file names, decide which parts it supplies.
    sbootFound = (state.ImagePresence & PRESENT_SBOOT) != 0;
    ebootFound = (state.ImagePresence & PRESENT_EBOOT) != 0;
    nkFound = (state.ImagePresence & PRESENT_NK) != 0;
    DebugLine(log, u"[FirmLoader] ScanImage: SBOOT=%d, EBOOT=%d, NK=%d\r\n",
              {static_cast<int>(sbootFound), static_cast<int>(ebootFound), static_cast<int>(nkFound)});
  } else if (quiet) {
    // Quiet mode searches packages only.
    if (state.PackageOnCard != 0 || state.PackageInRoot != 0) {
      Refuse(ctx, Refusal{RefusalCause::nothingAccepted, 0, "package", "count", "0", {"1"}, 0});
    }
    return ERR_FILE_NOTFOUND;
  } else {
    // Separate images on the card, each kind with its fallback name (the next pattern),
    // whose first match is kept, unvalidated, when no image of the kind counted.
    DebugLine(log, u"[FirmLoader] Could Not Find PFU Image! Normal Update Process!\r\n");
    // The validated kind is searched first, and only when none counted is the fallback pattern's
    // first match stored in file. Its count is never returned, so a fallback alone still counts as
    // zero here.
    auto findKind = [&](ImageKind kind, ImageKind fallback, WideText260& file, ImageInfoBlock& newInfo) {
      const int count = FindImageFile(ctx, kind, file, &newInfo, &state.CurrentImageInfo);
      if (count == 0) FindImageFile(ctx, fallback, file, nullptr, nullptr);
      return count;
    };
    const int s = findKind(ImageKind::sboot, ImageKind::sbootNb0, state.SbootFile, state.NewSbootInfo);
    const int e = findKind(ImageKind::eboot, ImageKind::ebootOut, state.EbootFile, state.NewEbootInfo);
    const int k = findKind(ImageKind::flashImage, ImageKind::nkOut, state.NkFile, state.NewNkInfo);
    DebugLine(log, u"[FirmLoader] ScanImage: SBOOT=%d, EBOOT=%d, NK=%d\r\n", {s, e, k});
    // No accepted image of any kind ends the scan as not found, even if fallback names were
    // stored.
    if (s == 0 && e == 0 && k == 0) {
      DebugLine(log, u"[FirmLoader] |%d| Could Not Find Image!\r\n", {__LINE__});
      Refuse(ctx, Refusal{RefusalCause::nothingAccepted, 0, "image", "count", "0", {"1"}, 0});
      return ERR_FILE_NOTFOUND;
    }
    // Lists every kind found more than once; for example, s = 2 and k = 3 give "SBOOT,NK" in the
    // error text, and each kind is refused separately.
    if (s > 1 || e > 1 || k > 1) {
      std::u16string list;
      if (s > 1) list += u"SBOOT";
      if (e > 1) list += list.empty() ? u"EBOOT" : u",EBOOT";
      if (k > 1) list += list.empty() ? u"NK" : u",NK";
      SetWideText(state.ErrorText, WideFormat(u"Error: multiple %s image files are not allowed!", {list}));
      DebugLine(log, u"[FirmLoader] |%d| ERR_FILE_MULTICOPYES\r\n", {__LINE__});
      for (const auto& [part, count] : {std::pair{"SBOOT", s}, std::pair{"EBOOT", e}, std::pair{"NK", k}}) {
        if (count > 1) {
          Refuse(ctx, Refusal{RefusalCause::multipleCopies, 0, part, "count", std::to_string(count), {"1"}, 0});
        }
      }
      return ERR_FILE_MULTICOPYES;
    }
    // A kind counts as found only with exactly one accepted image.
    sbootFound = s == 1;
    ebootFound = e == 1;
    nkFound = k == 1;
  }

  // The combination decision.
  const ScanOutcome outcome = CombinationOutcome(sbootFound, ebootFound, nkFound);
  if (outcome == ERR_FILE_COMBINATION) {
    std::string found;
    for (const auto& [part, present] :
         {std::pair{"SBOOT", sbootFound}, std::pair{"EBOOT", ebootFound}, std::pair{"NK", nkFound}}) {
      // Joins the found parts for the refusal, so SBOOT and EBOOT give "SBOOT, EBOOT"; the text is
      // empty when no part was found.
      if (present) found += (found.empty() ? "" : ", ") + std::string(part);
    }
    Refuse(ctx, Refusal{RefusalCause::combination,
                        0,
                        "",
                        "parts",
                        found,
                        {"NK alone", "EBOOT alone", "EBOOT and NK", "SBOOT, EBOOT and NK"},
                        0});
  }
  return outcome;
}

}  // namespace firmloader
