#include "firmloader_cli/run_reasons.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "common/text_format.h"
#include "fwimage/format.h"
#include "fwimage/image_validation.h"
#include "fwimage/package_validation.h"
#include "platform/device/debug_output.h"

namespace firmloader {
namespace {

using common::Hex32;
using common::Quoted;

// A debug line without its "[FirmLoader] " and "|line| " prefixes and its line end.
std::string Message(std::u16string_view line) {
  std::string text = platform::ToUtf8(line);
  constexpr std::string_view kPrefix = "[FirmLoader] ";
  if (text.starts_with(kPrefix)) text.erase(0, kPrefix.size());
  if (text.starts_with("|")) {
    const auto end = text.find("| ", 1);
    if (end != std::string::npos) text.erase(0, end + 2);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The last line holding needle, as a message; "" when there is none.
std::string LastMessageWith(const std::vector<std::u16string>& lines, std::string_view needle) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::string message = Message(*it);
    if (message.find(needle) != std::string::npos) return message;
  }
  return {};
}

std::string AcceptedRevisionList() {
  std::string list;
  for (const std::string_view revision : AcceptedRevisions) list += (list.empty() ? "" : ", ") + Quoted(revision);
  return list;
}

// The OS version of a block as the panel rule reads it: revision, minor, suffix.
std::string OsVersion(const ImageInfoBlock& block) {
  std::string version(block.hwRevision());
  version.append(1, '.').append(block.osMinor());
  if (!block.osSuffix().empty()) version.append(1, '.').append(block.osSuffix());
  return version;
}

const ImageInfoBlock& BlockOfKind(const FirmLoaderState& state, ImageKind kind) {
  switch (kind) {
    case ImageKind::sboot:
    case ImageKind::sbootNb0:
      return state.NewSbootInfo;
    case ImageKind::eboot:
    case ImageKind::ebootOut:
      return state.NewEbootInfo;
    default:
      return state.NewNkInfo;
  }
}

std::string PanelReason(const std::vector<const ImageInfoBlock*>& blocks, const FirmLoaderState& state) {
  std::string versions;
  for (const ImageInfoBlock* block : blocks) {
    if (IsNewLcdCompatible(*block) != 0) continue;
    versions += (versions.empty() ? "" : ", ") + OsVersion(*block);
  }
  return "the device has the new display panel (newLcdPanel 1) and the OS version " + versions +
         " does not satisfy its rule: " + platform::ToUtf8(WideView(state.ErrorText));
}

std::string ImageReason(const ScanCandidate& c, const FirmLoaderState& state,
                        const std::vector<std::u16string>& lines) {
  const ImageInfoBlock& block = BlockOfKind(state, c.kind);
  if ((c.result & CHK_ACCESS) != 0) return "the file cannot be opened or read: " + LastMessageWith(lines, "Failed");
  if (c.result == CHK_FOREIGN) return "the information block's magic text is not " + Quoted(kImageMagic);
  std::string reason;
  if ((c.result & CHK_NEWLCD) != 0) reason = PanelReason({&block}, state);
  if ((c.result & CHK_FOREIGN) != 0) {
    reason += std::string(reason.empty() ? "" : "; ") + "hardware revision " + Quoted(block.hwRevision()) +
              " is not one of the accepted revisions " + AcceptedRevisionList();
  }
  if (!reason.empty()) return reason;
  // CHK_MISMATCH alone: the ROM signature or a limit of the kind.
  const std::string message = LastMessageWith(lines, "Mismatched");
  if (message.find("Signature") != std::string::npos) {
    return "the ROM signature at offset 64 is not " + Hex32(image_layout::kRomSignatureValue) + " (\"ECEC\")";
  }
  std::string text = message;
  if (const ImageLimits* limits = LimitsOfKind(c.kind)) {
    text += "; accepted: size " + std::to_string(limits->minSize) + ".." + std::to_string(limits->maxSize) +
            ", TOC offset " + Hex32(limits->minTocOffset) + ".." + Hex32(limits->maxTocOffset) + ", TOC address " +
            Hex32(limits->minTocAddress) + ".." + Hex32(limits->maxTocAddress);
  }
  return text;
}

std::string PackageReason(const ScanCandidate& c, const FirmLoaderState& state,
                          const std::vector<std::u16string>& lines) {
  if (c.result == CHK_ACCESS) return "the package cannot be opened or read: " + LastMessageWith(lines, "Failed");
  if (c.result == CHK_FOREIGN) {
    return "a part's information block has not the magic text " + Quoted(kImageMagic) + " (" +
           LastMessageWith(lines, "Mismatched") + ")";
  }
  if (c.result == CHK_NEWLCD) {
    std::vector<const ImageInfoBlock*> held;
    if ((state.ImagePresence & PRESENT_SBOOT) != 0) held.push_back(&state.NewSbootInfo);
    if ((state.ImagePresence & PRESENT_EBOOT) != 0) held.push_back(&state.NewEbootInfo);
    if ((state.ImagePresence & PRESENT_NK) != 0) held.push_back(&state.NewNkInfo);
    return PanelReason(held, state);
  }
  return "refused with result " + std::to_string(c.result);
}

// The number after name in text ("SBOOT=1"); false when there is none.
bool NumberAfter(std::string_view text, std::string_view name, int& value) {
  const auto at = text.find(name);
  if (at == std::string_view::npos) return false;
  const char* begin = text.data() + at + name.size();
  return std::from_chars(begin, text.data() + text.size(), value).ec == std::errc();
}

// The numbers of a "ScanImage: SBOOT=%d, EBOOT=%d, NK=%d" line.
bool FoundCounts(const std::vector<std::u16string>& log, int& s, int& e, int& k) {
  const std::string message = LastMessageWith(log, "ScanImage: SBOOT=");
  return NumberAfter(message, "SBOOT=", s) && NumberAfter(message, "EBOOT=", e) && NumberAfter(message, "NK=", k);
}

std::string NotFoundReason(const RunReport& report, const FirmLoaderState& state,
                           const std::vector<std::u16string>& log, const std::string& packageName) {
  const std::string refusedName = LastMessageWith(log, "is not a plain file name");
  if (!refusedName.empty()) return "the quiet package name is refused: " + refusedName;
  const bool packageCounted = std::any_of(report.candidates.begin(), report.candidates.end(),
                                          [](const auto& c) { return c.counted && c.kind == ImageKind::package; });
  if (packageCounted) {
    return "revision gate: the package's blocks hold hardware revisions SBOOT " +
           Quoted(state.NewSbootInfo.hwRevision()) + ", EBOOT " + Quoted(state.NewEbootInfo.hwRevision()) + ", NK " +
           Quoted(state.NewNkInfo.hwRevision()) + "; all three must be one of " + AcceptedRevisionList();
  }
  if (report.candidates.empty()) {
    if (report.mode == RunMode::quiet) {
      return "no file named " + Quoted(packageName) + " on the storage card or in the root";
    }
    return "no package (TZ*.PFU) on the storage card or in the root, and no SBOOT, EBOOT or NK image on the "
           "storage card";
  }
  std::string reason = "no candidate was accepted (" + std::to_string(report.candidates.size()) + " refused)";
  if (!report.candidateReasons.empty() && !report.candidateReasons.back().empty()) {
    reason += "; the last: " + report.candidateReasons.back();
  }
  return reason;
}

}  // namespace

std::string CandidateReason(const ScanCandidate& candidate, const FirmLoaderState& state,
                            const std::vector<std::u16string>& validationLines) {
  if (candidate.result == CHK_OK) return {};
  return candidate.kind == ImageKind::package ? PackageReason(candidate, state, validationLines)
                                              : ImageReason(candidate, state, validationLines);
}

std::string RunReason(const RunReport& report, const FirmLoaderState& state, const std::vector<std::u16string>& log,
                      const std::string& regionNote, const std::string& packageName) {
  if (report.rebootRequested) return {};
  if (report.mode == RunMode::stopped) {
    return "the shared-arguments region cannot be used" + (regionNote.empty() ? "" : ": " + regionNote);
  }
  if (!report.scanOutcome) return "no scan ran";
  switch (*report.scanOutcome) {
    case ERR_NONE:
      return "the update was offered and not accepted (the dialog ended with result " +
             std::to_string(report.dialog ? report.dialog->result : 0) + ")";
    case ERR_FILE_NONAME:
      return "-q was given without a package name";
    case ERR_FILE_MULTICOPYES:
      return platform::ToUtf8(WideView(state.ErrorText));
    case ERR_FILE_COMBINATION: {
      int s = 0, e = 0, k = 0;
      const std::string found =
          FoundCounts(log, s, e, k)
              ? "; found SBOOT=" + std::to_string(s) + ", EBOOT=" + std::to_string(e) + ", NK=" + std::to_string(k)
              : "";
      return "combination rule: " +
             std::string(s > 0 ? "with an SBOOT part, EBOOT and NK are needed too"
                               : "without an SBOOT part, EBOOT or NK is needed") +
             found;
    }
    case ERR_FILE_NOTFOUND:
      return NotFoundReason(report, state, log, packageName);
  }
  return {};
}

void ReasonedCandidateRecorder::OnCandidate(const ScanCandidate& candidate) {
  const std::vector<std::u16string> lines(log_.begin() + static_cast<std::ptrdiff_t>(std::min(linesSeen_, log_.size())),
                                          log_.end());
  linesSeen_ = log_.size();
  candidates.push_back(candidate);
  reasons.push_back(state_ != nullptr ? CandidateReason(candidate, *state_, lines) : std::string());
}

}  // namespace firmloader
