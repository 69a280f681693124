// The JSON form of a run report.
#include "firmloader_cli/run_report.h"

#include "common/json_writer.h"
#include "common/text_format.h"
#include "firmloader_cli/run_reasons.h"
#include "fwimage/image_validation.h"
#include "platform/device/debug_output.h"

namespace firmloader {
namespace {

// Returns the answer already wrapped in quotes so it can be appended as a JSON value. kIdYes and
// kIdNo have their own names, and every other value, kIdOk included, is written as "ok".
const char* AnswerName(int answer) {
  switch (answer) {
    case kIdYes:
      return "\"yes\"";
    case kIdNo:
      return "\"no\"";
    default:
      return "\"ok\"";
  }
}

// An empty text means "no value" here and is written as JSON null instead of "". For example, a
// candidate whose CandidateReason is empty gets "reason":null.
std::string NullOr(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

// Writes each text as a JSON string, separated by commas, inside brackets. An empty vector gives
// [] and never null.
std::string JsonArray(const std::vector<std::string>& texts) {
  std::string json = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i != 0) json += ',';
    json += JsonString(texts[i]);
  }
  json += ']';
  return json;
}

}  // namespace

// Two kinds share each name, so the report writes KindNumber beside it to tell them apart. The "?"
// after the switch covers a value that matches none of the enumerators.
std::string KindName(ImageKind kind) {
  switch (kind) {
    case ImageKind::sboot:
    case ImageKind::sbootNb0:
      return "SBOOT";
    case ImageKind::eboot:
    case ImageKind::ebootOut:
      return "EBOOT";
    case ImageKind::ipl:
    case ImageKind::iplNb0:
      return "IPL";
    case ImageKind::flashImage:
    case ImageKind::nkOut:
      return "NK";
    case ImageKind::package:
      return "PACKAGE";
  }
  return "?";
}

// Falls back to "?" for a value outside the five listed outcomes.
std::string ScanOutcomeName(ScanOutcome outcome) {
  switch (outcome) {
    case ERR_NONE:
      return "ERR_NONE";
    case ERR_FILE_NOTFOUND:
      return "ERR_FILE_NOTFOUND";
    case ERR_FILE_MULTICOPYES:
      return "ERR_FILE_MULTICOPYES";
    case ERR_FILE_COMBINATION:
      return "ERR_FILE_COMBINATION";
    case ERR_FILE_NONAME:
      return "ERR_FILE_NONAME";
  }
  return "?";
}

std::string JsonString(std::string_view utf8OrBytes) {
  return common::JsonString(utf8OrBytes, common::JsonHighBytes::kUtf8OrEscaped);
}

// The UTF-16 text is turned into UTF-8 first, then escaped like any other text.
std::string JsonString(std::u16string_view text) { return JsonString(platform::ToUtf8(text)); }

// Fields are appended in a fixed order, and the tests compare that order byte for byte. Only quiet
// and interactive have names; any other mode, such as the default stopped, is written as null.
std::string RunReportJson(const RunReport& r) {
  std::string json = "{\"mode\":";
  json += r.mode == RunMode::quiet ? "\"quiet\"" : r.mode == RunMode::interactive ? "\"interactive\"" : "null";
  // The outcome is written as its enum number, so ERR_FILE_NOTFOUND gives 1. Without an outcome,
  // both this field and the name field are null.
  json += ",\"scanOutcome\":" + (r.scanOutcome ? std::to_string(static_cast<int>(*r.scanOutcome)) : "null");
  json += ",\"scanOutcomeName\":" + (r.scanOutcome ? "\"" + ScanOutcomeName(*r.scanOutcome) + "\"" : "null");
  // errorText and title are always strings, and an empty one gives "" rather than null.
  json += ",\"errorText\":" + JsonString(r.errorText);
  json += ",\"title\":" + JsonString(r.title);

  json += ",\"messageBoxes\":[";
  for (std::size_t i = 0; i < r.messageBoxes.size(); ++i) {
    const MessageBoxRecord& box = r.messageBoxes[i];
    if (i != 0) json += ",";
    // Any button set other than yesNo is reported as "OK".
    json += "{\"caption\":" + JsonString(box.caption) + ",\"text\":" + JsonString(box.text) +
            ",\"buttons\":" + (box.buttons == MessageBoxButtons::yesNo ? "\"YESNO\"" : "\"OK\"") +
            ",\"answer\":" + AnswerName(box.answer) + "}";
  }
  json += "]";

  json += ",\"dialog\":";
  // A run that never showed the dialog writes null here instead of an object.
  if (r.dialog) {
    json += "{\"status\":" + JsonString(r.dialog->status) + ",\"newInfo\":" + JsonString(r.dialog->newInfo) +
            ",\"currentInfo\":" + JsonString(r.dialog->currentInfo) +
            ",\"captionOk\":" + common::JsonBool(r.dialog->captionOk) +
            ",\"result\":" + std::to_string(r.dialog->result) + "}";
  } else {
    json += "null";
  }

  json += ",\"candidates\":[";
  for (std::size_t i = 0; i < r.candidates.size(); ++i) {
    const ScanCandidate& c = r.candidates[i];
    if (i != 0) json += ",";
    // The package kind gives kind 8 with kindName "PACKAGE". The result mask is written in
    // decimal, so 0x20 gives 32.
    json += "{\"path\":" + JsonString(c.path) + ",\"kind\":" + std::to_string(KindNumber(c.kind)) +
            ",\"result\":" + std::to_string(static_cast<unsigned>(c.result)) +
            ",\"counted\":" + common::JsonBool(c.counted) + ",\"kindName\":\"" + KindName(c.kind) +
            "\",\"resultBits\":[";
    const std::vector<std::string> bits = ResultBitNames(c.result);
    // The bit names are put in quotes without escaping, since ResultBitNames supplies them and
    // does not take them from input.
    for (std::size_t b = 0; b < bits.size(); ++b) json += (b != 0 ? ",\"" : "\"") + bits[b] + "\"";
    json += "],\"reason\":" + NullOr(CandidateReason(c));
    // The signature object is written only on devices that require signatures. A device without
    // trusted keys keeps the same fields it had before.
    if (r.signaturesRequired) {
      json += ",\"signature\":{\"status\":" + JsonString(crypto::SignatureStatusName(c.signature.status)) +
              ",\"key\":" + NullOr(c.signature.key) + "}";
    }
    json += "}";
  }
  json += "]";

  json += ",\"rebootRequested\":";
  json += common::JsonBool(r.rebootRequested);
  json += ",\"rebootRecorded\":";
  json += common::JsonBool(r.rebootRecorded);
  // The run-level reason comes from RunReason over the whole report, and an empty reason is
  // written as null.
  json += ",\"reason\":" + NullOr(RunReason(r));
  json += ",\"dryRun\":";
  json += common::JsonBool(r.dryRun);
  json += ",\"regionChanges\":[";
  for (std::size_t i = 0; i < r.regionChanges.size(); ++i) {
    const platform::RegionChange& change = r.regionChanges[i];
    if (i != 0) json += ",";
    // The offset is written in decimal and the bytes as hex strings, so offset 1764 with bytes
    // {0x01,0x00} gives "offset":1764,"old":"0100".
    json += "{\"offset\":" + std::to_string(change.offset) + ",\"old\":\"" + common::HexBytes(change.before) +
            "\",\"new\":\"" + common::HexBytes(change.after) + "\"}";
  }
  json += "],\"powerRequests\":[";
  for (std::size_t i = 0; i < r.powerRequests.size(); ++i) {
    if (i != 0) json += ",";
    json += JsonString(r.powerRequests[i]);
  }
  json += "],\"log\":" + JsonString(r.log);
  json += ",\"regionLost\":";
  json += common::JsonBool(r.regionLost);
  // A device without trusted keys reports exactly what it did before they existed.
  if (r.signaturesRequired) {
    json += ",\"signaturesRequired\":true,\"trustedKeys\":" + JsonArray(r.trustedKeys) +
            ",\"keyNotes\":" + JsonArray(r.keyNotes);
  }
  // The closing brace ends the object with no trailing newline.
  return json + "}";
}

}  // namespace firmloader
