/*
 * Turns an AuditReport into the two output forms and an exit status. HumanReport walks the
 * dialog's groups from top to bottom, giving each slot's verdict, file and two field texts, then
 * the result. JsonReport writes one line with the dialog's field texts, the enabled and checked
 * states derived from the start-up scan, the slots in comparison order, and the notes. A list
 * check, when present, adds a sha256 member per slot, its reasons among the notes, and a signature
 * object; ExitStatus lets it override only a success.
 */
#include "auditor_cli/report_format.h"

#include <algorithm>
#include <span>

#include "auditor_cli/printable.h"
#include "common/json_writer.h"
#include "verify/control_ids.h"
#include "verify/result_text.h"
#include "verify_ui/startup_scan.h"

namespace auditor {

namespace {

// The auditor's texts are bytes: valid UTF-8 is copied, every other byte from 0x80 up escaped.
std::string Json(const std::string& text) { return common::JsonString(text, common::JsonHighBytes::kUtf8OrEscaped); }

// The groups of the main dialog, from top to bottom.
struct Group {
  const char* caption;  // nullptr: the caption of group box 1011
  ImageSlot slot;
};
// This order is the human report's order. The updater group comes first and takes its caption from
// the dialog's text, since it has none fixed here.
constexpr Group kGroups[] = {
    {nullptr, ImageSlot::Updater}, {"KERNEL(NK)", ImageSlot::Kernel}, {"EBOOT", ImageSlot::Eboot},
    {"SBOOT", ImageSlot::Sboot},   {"IPL", ImageSlot::Ipl},           {"Merged image", ImageSlot::MergedImage},
};

// A value outside the listed cases also ends up as "not compared".
const char* VerdictText(SlotVerdict verdict) {
  switch (verdict) {
    case SlotVerdict::Matches:
      return "matches";
    case SlotVerdict::Differs:
      return "differs";
    case SlotVerdict::NotFound:
      return "not found";
    case SlotVerdict::NotCompared:
      break;
  }
  return "not compared";
}

// The members "id":value of a JSON object, one per control id, in the order given.
template <typename ValueOf>
std::string Members(std::span<const int> controlIds, ValueOf valueOf) {
  std::string out;
  for (const int id : controlIds) {
    // Commas go only between members, so callers add their own separators around each group.
    if (!out.empty()) out += ',';
    out += Json(std::to_string(id)) + ":" + valueOf(id);
  }
  return out;
}

constexpr int kRadioIds[] = {ids::RadioSeparate, ids::RadioMerged};

}  // namespace

std::string HumanReport(const AuditReport& report) {
  // verifyMode 1 prints as merged; any other value prints as separate images.
  std::string out = report.state.verifyMode == 1 ? "Mode: merged image" : "Mode: separate images";
  out += report.state.iplPresent ? " (IPL present)\n" : "\n";
  for (const Group& g : kGroups) {
    const SlotTraits traits = TraitsOf(g.slot);
    out += g.caption != nullptr ? g.caption : report.dialog.Text(ids::UpdaterGroup);
    out += ": ";
    out += VerdictText(report.outcome.verdicts[SlotIndex(g.slot)]);
    const std::string& file = report.outcome.files[SlotIndex(g.slot)];
    // The FILE line appears only when a file was digested for the slot.
    if (!file.empty()) out += "\n  FILE :     " + Printable(file);
    out += "\n  ORIGINAL : " + PrintableBytes(report.dialog.Text(traits.upperField));
    out += "\n  COMPARE :  " + PrintableBytes(report.dialog.Text(traits.lowerField)) + "\n";
  }
  if (report.result) {
    // The listing note comes before the result text. Without a result, the error text follows the
    // abandon message.
    if (!report.outcome.listed) out += "The folder " + Printable(report.directory) + " cannot be listed.\n";
    out += ResultText(*report.result);
  } else {
    out += "No result: the run was abandoned. " + Printable(report.error);
  }
  out += '\n';
  return out;
}

std::string JsonReport(const AuditReport& report) {
  // iplPresent goes through to_string, so it appears as 0 or 1, not as a JSON boolean.
  std::string out = "{\"verifyMode\":" + std::to_string(report.state.verifyMode);
  out += ",\"iplPresent\":" + std::to_string(report.state.iplPresent);
  if (report.result) {
    out += ",\"result\":" + std::to_string(*report.result);
    out += ",\"message\":" + Json(ResultText(*report.result));
    out += ",\"error\":null";
  } else {
    out += ",\"result\":null,\"message\":null,\"error\":" + Json(report.error);
  }
  out += ",\"caption1011\":" + Json(report.dialog.Text(ids::UpdaterGroup));

  out += ",\"fields\":{" + Members(kEditFieldIds, [&](int id) { return Json(report.dialog.Text(id)); });

  // Enabling and checking as the dialog sets them after the start-up scan.
  const std::vector<int> disabled = ControlsDisabledAtStartup(report.state);
  // A control counts as enabled when it is absent from the disabled list; the edit fields and both
  // radios use this same test.
  const auto enabled = [&](int id) {
    return common::JsonBool(std::find(disabled.begin(), disabled.end(), id) == disabled.end());
  };
  out += "},\"enabled\":{" + Members(kEditFieldIds, enabled) + "," + Members(kRadioIds, enabled);
  const int checked = RadioCheckedAtStartup(report.state);
  out += "},\"checked\":{" + Members(kRadioIds, [&](int id) { return common::JsonBool(checked == id); }) + "}";

  // What the dialog does not show: the folder, each compared slot with its file, and the notes.
  out += ",\"folder\":" + Json(report.directory) + ",\"slots\":[";
  const char* separator = "";
  for (const ImageSlot slot : ComparisonOrder(report.state.verifyMode)) {
    const std::size_t i = SlotIndex(slot);
    const std::string& file = report.outcome.files[i];
    // An empty label in the outcome falls back to the label the slot would have in this state.
    const std::string label =
        report.outcome.labels[i].empty() ? LabelFor(slot, report.state) : report.outcome.labels[i];
    out += separator;
    out += "{\"slot\":" + Json(SlotName(slot)) + ",\"label\":" + Json(label);
    out += ",\"file\":" + (file.empty() ? std::string("null") : Json(file));
    out += ",\"computed\":" + Json(report.outcome.computed[i]) + ",\"expected\":" + Json(report.outcome.expected[i]);
    out += ",\"verdict\":" + Json(VerdictText(report.outcome.verdicts[i]));
    // sha256 is written only with a list check, and is null for a slot that has no listed digest.
    if (report.listCheck) {
      const std::optional<ListedDigest>& listed = report.listCheck->slots[i];
      out += ",\"sha256\":" + (listed ? Json(ListedDigestName(*listed)) : std::string("null"));
    }
    out += "}";
    separator = ",";
  }
  out += "],\"notes\":[";
  // The notes and then the list check's reasons share one array, so separator carries over from
  // one loop to the next.
  separator = "";
  for (const std::string& note : report.notes) {
    out += separator + Json(note);
    separator = ",";
  }
  if (report.listCheck) {
    for (const std::string& reason : report.listCheck->reasons) {
      out += separator + Json(reason);
      separator = ",";
    }
  }
  out += "]";
  if (report.listCheck) {
    const crypto::SignatureVerdict& signature = report.listCheck->signature;
    out += ",\"signature\":{\"status\":" + Json(std::string(crypto::SignatureStatusName(signature.status)));
    out += ",\"key\":" + (signature.key.empty() ? std::string("null") : Json(signature.key)) + "}";
  }
  out += "}\n";
  return out;
}

int ExitStatus(const AuditReport& report) {
  // No result means the run was abandoned, whatever the list check found.
  if (!report.result) return kExitAbandoned;
  const ListFailure failure = report.listCheck ? report.listCheck->failure : ListFailure::kNone;
  // Keys were given: a folder that does not prove who made it fails whatever its MD5s say,
  // unless there was no folder to look at.
  if (failure == ListFailure::kUntrusted && report.outcome.listed) return kExitUntrusted;
  // A SHA-256 mismatch replaces only a success; a failing MD5 result is kept as it is, so a 9
  // stays 9.
  if (failure == ListFailure::kDiffers && *report.result == kExitVerified) return kExitListDiffers;
  return *report.result;
}

}  // namespace auditor
