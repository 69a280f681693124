// The notes on a run.
#include "verify/run_notes.h"

#include <algorithm>
#include <cctype>

#include "common/text_format.h"
#include "verify/checksum_manifest.h"

namespace auditor {

namespace {

// The labels a run in state reads from every manifest, in the order it reads them.
std::vector<std::string> LabelsRead(const AuditorState& state) {
  // Mode 0 reads the Kernel, EBOOT and SBOOT labels, then the IPL label only when iplPresent; any
  // other mode reads the merged label alone. Every mode ends with the updater label, which
  // LabelFor picks from state, so mode 0 with IPL gives five labels and mode 1 gives two.
  std::vector<std::string> labels;
  if (state.verifyMode == 0) {
    for (const ImageSlot slot : {ImageSlot::Kernel, ImageSlot::Eboot, ImageSlot::Sboot}) {
      labels.emplace_back(TraitsOf(slot).label);
    }
    if (state.iplPresent) labels.emplace_back(TraitsOf(ImageSlot::Ipl).label);
  } else {
    labels.emplace_back(TraitsOf(ImageSlot::MergedImage).label);
  }
  labels.emplace_back(LabelFor(ImageSlot::Updater, state));
  return labels;
}

// Notes on the line of label in one manifest: a line feed without a CR before
// it, or a digest written in upper case.
void NoteLineOf(const LoadedManifest& manifest, const std::string& label, std::vector<std::string>& notes) {
  const std::string& text = manifest.text;
  // Only the first occurrence of the label is examined; a label the text lacks gives no note.
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return;
  const std::size_t cr = text.find('\r', at);
  const std::size_t lf = text.find('\n', at);
  // An LF is noted when it comes before the next CR or no CR follows at all. In "Kernel : d\nEBOOT
  // : e\r\n", the LF comes before the CR, so the Kernel line is noted.
  if (lf != std::string::npos && (cr == std::string::npos || lf < cr)) {
    notes.push_back(manifest.name + ": the line of " + common::Quoted(label) +
                    " ends in LF without CR; a manifest's lines must end in CR LF");
  }
  // The line ends at the first CR, at the first LF, or at the end of the text, whichever comes
  // first. The digest is the kDigestChars characters just before that end.
  const std::size_t end = std::min({cr, lf, text.size()});
  // A line too short to hold both the label and a whole digest gets no case check.
  if (end < at + label.size() + ChecksumManifest::kDigestChars) return;
  const std::string digest = text.substr(end - ChecksumManifest::kDigestChars, ChecksumManifest::kDigestChars);
  const bool hex = std::all_of(digest.begin(), digest.end(),
                               [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  const bool upper = std::any_of(digest.begin(), digest.end(), [](char c) { return c >= 'A' && c <= 'F'; });
  // Only a digest that is all hex with at least one of A to F is noted; a mixed-case digest is
  // noted too.
  if (hex && upper) {
    notes.push_back(manifest.name + ": the digest of " + common::Quoted(label) +
                    " is in upper case; digests must be lower case");
  }
}

// True when a line of text begins with 32 hexadecimal digits and two blanks
// or a blank and a star: a checklist of md5sum, which names files rather than
// carrying labels.
bool LooksLikeMd5sumChecklist(const std::string& text) {
  // Lines are split on LF only; a trailing CR stays in the line but never reaches the checked
  // prefix. The first matching line settles the answer.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // The line must be longer than the digest and gap together, so a name has to follow them.
    const bool digest = line.size() > ChecksumManifest::kDigestChars + 2 &&
                        std::all_of(line.begin(), line.begin() + ChecksumManifest::kDigestChars,
                                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    // Without a digest the gap is empty and matches neither form.
    const std::string gap = digest ? line.substr(ChecksumManifest::kDigestChars, 2) : "";
    if (gap == "  " || gap == " *") return true;
    start = end + 1;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

}  // namespace

// Notes come in a fixed order: listing failure, manifest load or absence, per-manifest format,
// per-slot, near names, then expected-text sources.
std::vector<std::string> RunNotes(const AuditorState& state, const RunOutcome& outcome) {
  std::vector<std::string> notes;
  // When the folder could not be listed nothing else is known, so the note stands alone.
  if (!outcome.listed) {
    notes.push_back("the folder cannot be listed: " + outcome.listError);
    return notes;
  }
  if (!outcome.failedManifest.empty()) {
    notes.push_back("the manifest " + outcome.failedManifest + " cannot be loaded: " + outcome.manifestError);
  } else if (outcome.manifests.empty() && outcome.compared) {
    notes.push_back("no checksum manifest (a name md5cs...txt) in the folder: every expected text is empty");
  }

  for (const LoadedManifest& manifest : outcome.manifests) {
    if (LooksLikeMd5sumChecklist(manifest.text)) {
      notes.push_back(manifest.name +
                      " looks like md5sum's checklist (DIGEST  NAME lines); a manifest's lines are LABEL DIGEST");
    }
    for (const std::string& label : LabelsRead(state)) NoteLineOf(manifest, label, notes);
  }

  for (const ImageSlot slot : ComparisonOrder(state.verifyMode)) {
    const std::size_t i = SlotIndex(slot);
    if (outcome.files[i].empty()) continue;
    // When several files claim one slot, the run digests the one listed last, and the others are
    // named in listing order.
    if (!outcome.passedOver[i].empty()) {
      notes.push_back(std::string(SlotName(slot)) + ": " + outcome.files[i] +
                      " was digested (listed last); passed over: " + Joined(outcome.passedOver[i]));
    }
    // Without iplPresent the IPL label is never read, so the missing-label check is skipped for
    // this slot.
    if (slot == ImageSlot::Ipl && !state.iplPresent) {
      notes.push_back(outcome.files[i] + " is an IPL image, but no name begins with \"ipl\" or \"IPL\", so the " +
                      common::Quoted(TraitsOf(slot).label) + " entry is not read");
      continue;
    }
    const std::string label = outcome.labels[i].empty() ? LabelFor(slot, state) : outcome.labels[i];
    const bool listed = std::any_of(outcome.manifests.begin(), outcome.manifests.end(),
                                    [&](const LoadedManifest& m) { return m.text.find(label) != std::string::npos; });
    // Labels are looked up by plain substring search in any loaded manifest. The check runs only
    // when some manifest was loaded, since the absence note already covers the other case.
    if (!outcome.manifests.empty() && !listed) {
      notes.push_back("no manifest has the label " + common::Quoted(label) + " for " + outcome.files[i]);
    }
  }

  for (const NearNameMet& met : outcome.nearNames) {
    notes.push_back(met.name + (met.likeness.kind == NearName::ManifestForm ? " is not read: " : " is not compared: ") +
                    met.likeness.why);
  }

  // With a single manifest the source of each text is obvious, so these notes appear only when
  // there are two or more.
  if (outcome.manifests.size() > 1) {
    for (const ImageSlot slot : ComparisonOrder(state.verifyMode)) {
      const std::size_t i = SlotIndex(slot);
      if (outcome.expectedFrom[i].empty()) continue;
      notes.push_back(std::string(SlotName(slot)) + ": the expected text of " + common::Quoted(outcome.labels[i]) +
                      " comes from " + outcome.expectedFrom[i] + " (" + std::to_string(outcome.manifests.size()) +
                      " manifests; the last one read gives it)");
    }
  }
  return notes;
}

}  // namespace auditor
