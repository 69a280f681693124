#include "auditor_cli/report_format.h"

#include <algorithm>
#include <span>

#include "common/json_writer.h"
#include "verify/control_ids.h"
#include "verify/result_text.h"
#include "verify_ui/startup_scan.h"

namespace auditor {

namespace {

// The auditor's texts are bytes of the ANSI code page: JSON strings of plain ASCII.
std::string Json(const std::string& text) { return common::JsonString(text, common::JsonHighBytes::kLatin1); }

// The groups of the main dialog, from top to bottom.
struct Group {
  const char* caption;  // nullptr: the caption of group box 1011
  ImageSlot slot;
};
constexpr Group kGroups[] = {
    {nullptr, ImageSlot::Updater}, {"KERNEL(NK)", ImageSlot::Kernel}, {"EBOOT", ImageSlot::Eboot},
    {"SBOOT", ImageSlot::Sboot},   {"IPL", ImageSlot::Ipl},           {"Merged image", ImageSlot::MergedImage},
};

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

// A field's text on one line: control characters and backslashes escaped.
std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHexDigits[] = "0123456789abcdef";
      out += "\\x";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

// The members "id":value of a JSON object, one per control id, in the order given.
template <typename ValueOf>
std::string Members(std::span<const int> controlIds, ValueOf valueOf) {
  std::string out;
  for (const int id : controlIds) {
    if (!out.empty()) out += ',';
    out += Json(std::to_string(id)) + ":" + valueOf(id);
  }
  return out;
}

constexpr int kRadioIds[] = {ids::RadioSeparate, ids::RadioMerged};

}  // namespace

std::string HumanReport(const AuditReport& report) {
  std::string out = report.state.verifyMode == 1 ? "Mode: merged image" : "Mode: separate images";
  out += report.state.iplPresent ? " (IPL present)\n" : "\n";
  for (const Group& g : kGroups) {
    const SlotTraits traits = TraitsOf(g.slot);
    out += g.caption != nullptr ? g.caption : report.dialog.Text(ids::UpdaterGroup);
    out += ": ";
    out += VerdictText(report.outcome.verdicts[SlotIndex(g.slot)]);
    out += "\n  ORIGINAL : " + Printable(report.dialog.Text(traits.upperField));
    out += "\n  COMPARE :  " + Printable(report.dialog.Text(traits.lowerField)) + "\n";
  }
  if (report.result) {
    if (!report.outcome.listed) out += "The folder " + report.directory + " cannot be listed.\n";
    out += ResultText(*report.result);
  } else {
    out += "No result: the run was abandoned. " + report.error;
  }
  out += '\n';
  return out;
}

std::string JsonReport(const AuditReport& report) {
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
  const auto enabled = [&](int id) {
    return common::JsonBool(std::find(disabled.begin(), disabled.end(), id) == disabled.end());
  };
  out += "},\"enabled\":{" + Members(kEditFieldIds, enabled) + "," + Members(kRadioIds, enabled);
  const int checked = RadioCheckedAtStartup(report.state);
  out += "},\"checked\":{" + Members(kRadioIds, [&](int id) { return common::JsonBool(checked == id); }) + "}}\n";
  return out;
}

int ExitStatus(const AuditReport& report) { return report.result ? *report.result : kExitAbandoned; }

}  // namespace auditor
