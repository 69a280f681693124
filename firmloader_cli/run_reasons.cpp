// The reasons of a run report, in words.
#include "firmloader_cli/run_reasons.h"

#include <algorithm>

#include "common/text_format.h"
#include "fwimage/format.h"
#include "platform/device/debug_output.h"

namespace firmloader {
namespace {

// A value from a file as the reasons show it: plain when it is a short run of printable
// ASCII without blanks or quotes, otherwise quoted with every other byte as \xNN.
std::string Shown(std::string_view value) {
  // A value is plain when every byte lies strictly between a space and 0x7F and is neither a
  // double quote nor a backslash. Bytes from 0x80 up fail whether char is signed or not, and an
  // empty value is never plain. So "12" is shown as it is, while "1\x80" goes through
  // common::Quoted.
  const bool plain = !value.empty() && std::all_of(value.begin(), value.end(),
                                                   [](char c) { return c > ' ' && c < 0x7F && c != '"' && c != '\\'; });
  return plain ? std::string(value) : common::Quoted(value);
}

// "a, b, c".
std::string List(const std::vector<std::string>& values) {
  // Each value is shown on its own, so {"10", "11"} gives "10, 11" and an empty vector gives "".
  std::string text;
  for (const std::string& value : values) {
    if (!text.empty()) text.append(", ");
    text.append(Shown(value));
  }
  return text;
}

std::string SystemError(std::uint32_t error) { return " (system error " + std::to_string(error) + ")"; }

// "the NK part's " for a package's part, else "the ".
std::string PartPrefix(const Refusal& r) { return r.part.empty() ? "the " : "the " + r.part + " part's "; }

// The bare name of a device path.
std::string BareName(std::u16string_view path) {
  // Device paths use backslashes, so u"\\Storage Card\\TZ480.PFU" gives "TZ480.PFU". A path
  // without a backslash is converted to UTF-8 whole.
  const std::size_t slash = path.find_last_of(u'\\');
  return platform::ToUtf8(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// The scan's revision gate in words, from its refusals (one per part that failed it).
std::string GateText(const Refusals& gate) {
  // gate must not be empty, and ScanReason calls this only after checking that its refusals are
  // not empty. Only first's allowed list is quoted, for every wording.
  const Refusal& first = gate.front();
  // A refusal whose field is "part" means the part itself is absent, not that its revision is
  // wrong.
  if (first.field == "part") {
    return "the package holds no " + first.part + " part, and no earlier " + first.part +
           " block gives the revision gate a hardware revision";
  }
  if (first.found.empty()) return "the package's " + first.part + " block names no hardware revision";
  // The single-revision wording needs exactly three refusals that all found the same text, as when
  // all three parts of a full package say 12. Otherwise each part is listed with its value, as in
  // "SBOOT 12, NK "1\x80"", and the verb turns plural beyond one.
  const bool allAlike = gate.size() == 3 &&
                        std::all_of(gate.begin(), gate.end(), [&](const Refusal& r) { return r.found == first.found; });
  if (allAlike) {
    return "the package's hardware revision " + Shown(first.found) + " is not one of " + List(first.allowed);
  }
  std::string parts;
  for (const Refusal& r : gate) parts += (parts.empty() ? "" : ", ") + r.part + " " + Shown(r.found);
  return "the package's hardware revisions " + parts + (gate.size() == 1 ? " is" : " are") + " not one of " +
         List(first.allowed);
}

// The candidates' own reasons, each after its file's name.
std::string CandidatesText(const std::vector<ScanCandidate>& candidates) {
  std::string text;
  for (const ScanCandidate& c : candidates) {
    // Counted candidates carry no reasons, so only refused ones are named, joined by "; ".
    if (c.counted) continue;
    text += (text.empty() ? "" : "; ") + BareName(c.path) + ": " + CandidateReason(c);
  }
  return text;
}

std::string ScanReason(const RunReport& report) {
  const Refusals& refusals = report.scanRefusals;
  // With no scan refusals this gives "", and RunReason then falls back to the scan outcome's name.
  if (refusals.empty()) return {};
  const Refusal& r = refusals.front();
  // The first refusal's cause picks the wording. The revision gate and multiple-copies cases still
  // read every refusal.
  switch (r.cause) {
    case RefusalCause::noPackageName:
      return "-q was given without a package name";
    case RefusalCause::packageNameRefused:
      return "the quiet package name " + Shown(r.found) + " is not " + r.allowed.front() + " (" + r.field + ")";
    case RefusalCause::packageNotFound:
      return "no file named " + Shown(r.found) + " on the storage card or in the root";
    case RefusalCause::nothingAccepted:
      if (report.candidates.empty()) {
        return "no package (TZ*.PFU) on the storage card or in the root, and no SBOOT, EBOOT or NK image on the "
               "storage card";
      }
      return "nothing can be installed: " + CandidatesText(report.candidates);
    case RefusalCause::revisionGate:
      return GateText(refusals);
    case RefusalCause::multipleCopies: {
      // A package refusal holds the count in found. Images come with one refusal per kind, giving
      // "2 SBOOT images, 2 NK images".
      if (r.part == "package") return r.found + " packages were accepted; only one is allowed";
      std::string kinds;
      for (const Refusal& copies : refusals) {
        kinds += (kinds.empty() ? "" : ", ") + copies.found + " " + copies.part + " images";
      }
      return kinds + " were accepted; only one of each kind is allowed";
    }
    case RefusalCause::combination: {
      std::string sets;
      // The last set is preceded by ", or ", so four sets read "a, b, c, or d", and a single set
      // stands alone.
      for (std::size_t i = 0; i < r.allowed.size(); ++i) {
        sets += (i == 0 ? "" : i + 1 == r.allowed.size() ? ", or " : ", ") + r.allowed[i];
      }
      return (r.found.empty() ? std::string("no part") : r.found) + " cannot be installed together; allowed are " +
             sets;
    }
    default:
      // The remaining causes belong to single files and take RefusalText's wording.
      return RefusalText(r);
  }
}

}  // namespace

std::string RefusalText(const Refusal& r) {
  // found and allowed arrive already formatted, so offsets, signatures and ranges are joined in as
  // recorded. Only hardware revisions and OS texts go through Shown.
  switch (r.cause) {
    case RefusalCause::cannotOpen:
      return "the file cannot be opened" + SystemError(r.error);
    case RefusalCause::cannotPosition:
      return "the file cannot be positioned at byte " + r.found + " (" + r.field + ")" + SystemError(r.error);
    case RefusalCause::cannotRead:
      return "the " + r.field + " cannot be read" + SystemError(r.error);
    case RefusalCause::magic:
      return PartPrefix(r) + "magic text is " + common::Quoted(r.found) + ", not " + common::Quoted(r.allowed.front());
    case RefusalCause::hwRevision:
      return "hardware revision " + Shown(r.found) + " is not one of " + List(r.allowed);
    case RefusalCause::newDisplayPanel:
      return "the device has the new display panel, which needs OS " + r.allowed.front() + ", and " +
             (r.part.empty() ? std::string("the image") : "the " + r.part + " part") + " holds OS " + Shown(r.found);
    case RefusalCause::romSignature:
      return "the ROM signature at offset 64 is " + r.found + ", not " + r.allowed.front() + " (\"ECEC\")";
    case RefusalCause::signature:
      return r.found;
    case RefusalCause::fileSize:
    case RefusalCause::tocOffset:
    case RefusalCause::tocAddress:
      return "the " + r.field + " " + r.found + " is outside " + r.allowed.front();
    // Causes with no wording here give "", which is why ScanReason words the scan-level causes
    // itself.
    default:
      return {};
  }
}

std::string CandidateReason(const ScanCandidate& candidate) {
  std::string text;
  // Refusals are joined by "; " in recorded order, so an image failing two checks shows both. A
  // candidate with no refusals gives "".
  for (const Refusal& r : candidate.refusals) text += (text.empty() ? "" : "; ") + RefusalText(r);
  return text;
}

std::string RunReason(const RunReport& report) {
  // The order of checks matters. A lost region also counts as unusable, so regionLost is checked
  // first, and both region failures are reported ahead of any scan outcome. A non-empty note
  // follows after ": ".
  if (report.rebootRequested) return {};
  const std::string note = report.regionNote.empty() ? "" : ": " + report.regionNote;
  if (report.regionLost) return "the shared-arguments region was lost during the run" + note;
  if (report.regionUnusable) return "the shared-arguments region cannot be used" + note;
  if (!report.scanOutcome) return "no scan ran";
  // A successful scan without a reboot request means the offer was declined. Without a dialog
  // record, the result reads 0.
  if (*report.scanOutcome == ERR_NONE) {
    return "the update was offered and not accepted (the dialog ended with result " +
           std::to_string(report.dialog ? report.dialog->result : 0) + ")";
  }
  const std::string reason = ScanReason(report);
  return reason.empty() ? "the scan ended with " + ScanOutcomeName(*report.scanOutcome) : reason;
}

std::string SummaryLine(const RunReport& report) {
  if (!report.rebootRequested) return "no update: " + RunReason(report);
  std::vector<std::string> names;
  // Only counted candidates are named, in recorded order, so a refused NK1.OUT between EBOOT.OUT
  // and NK2.OUT is left out.
  for (const ScanCandidate& c : report.candidates) {
    if (c.counted) names.push_back(BareName(c.path));
  }
  std::string line = report.dryRun ? "update would be requested: " : "update requested: ";
  for (std::size_t i = 0; i < names.size(); ++i) line += (i == 0 ? "" : ", ") + Shown(names[i]);
  if (report.mode == RunMode::quiet) line += " (quiet)";
  if (report.dryRun) return line + "; dry run: nothing was written";
  // More than one name switches the ending to "install them".
  return line + (names.size() > 1 ? "; the device restarts to install them" : "; the device restarts to install it");
}

}  // namespace firmloader
