// The JSON form of a run report.
#include "firmloader_cli/run_report.h"

#include "common/json_writer.h"
#include "platform/device/debug_output.h"

namespace firmloader {
namespace {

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

}  // namespace

std::string JsonString(std::u16string_view text) {
  return common::JsonString(platform::ToUtf8(text), common::JsonHighBytes::kUtf8);
}

std::string RunReportJson(const RunReport& r) {
  std::string json = "{\"mode\":";
  json += r.mode == RunMode::quiet ? "\"quiet\"" : r.mode == RunMode::interactive ? "\"interactive\"" : "null";
  json += ",\"scanOutcome\":" + (r.scanOutcome ? std::to_string(static_cast<int>(*r.scanOutcome)) : "null");
  json += ",\"errorText\":" + JsonString(r.errorText);
  json += ",\"title\":" + JsonString(r.title);

  json += ",\"messageBoxes\":[";
  for (std::size_t i = 0; i < r.messageBoxes.size(); ++i) {
    const MessageBoxRecord& box = r.messageBoxes[i];
    if (i != 0) json += ",";
    json += "{\"caption\":" + JsonString(box.caption) + ",\"text\":" + JsonString(box.text) +
            ",\"buttons\":" + (box.buttons == MessageBoxButtons::yesNo ? "\"YESNO\"" : "\"OK\"") +
            ",\"answer\":" + AnswerName(box.answer) + "}";
  }
  json += "]";

  json += ",\"dialog\":";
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
    json += "{\"path\":" + JsonString(c.path) + ",\"kind\":" + std::to_string(KindNumber(c.kind)) +
            ",\"result\":" + std::to_string(static_cast<unsigned>(c.result)) +
            ",\"counted\":" + common::JsonBool(c.counted) + "}";
  }
  json += "]";

  json += ",\"rebootRequested\":";
  json += common::JsonBool(r.rebootRequested);
  return json + "}";
}

}  // namespace firmloader
