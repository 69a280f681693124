// What a FirmLoader run showed and did, gathered by the Linux front end and
// written as one JSON object (firmloader --json).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fwimage/firmloader_state.h"
#include "updater/confirm_dialog.h"
#include "updater/firmloader_program.h"

namespace firmloader {

// One message box as it was shown and answered.
struct MessageBoxRecord {
  std::u16string caption;
  std::u16string text;
  MessageBoxButtons buttons = MessageBoxButtons::ok;
  int answer = kIdOk;  // kIdOk, kIdYes or kIdNo
};

// The confirmation dialog as it was when it ended.
struct DialogRecord {
  std::u16string status;       // control 1002
  std::u16string newInfo;      // box 1000
  std::u16string currentInfo;  // box 1001
  bool captionOk = false;      // the caption bar carried the OK button
  int result = 0;
};

// Keeps every candidate the scan validated, in order.
class CandidateRecorder : public ScanObserver {
 public:
  void OnCandidate(const ScanCandidate& candidate) override { candidates.push_back(candidate); }
  std::vector<ScanCandidate> candidates;
};

struct RunReport {
  RunMode mode = RunMode::stopped;
  std::optional<ScanOutcome> scanOutcome;
  std::u16string errorText;
  std::u16string title;
  std::vector<MessageBoxRecord> messageBoxes;
  std::optional<DialogRecord> dialog;
  std::vector<ScanCandidate> candidates;
  bool rebootRequested = false;
};

// The report as one JSON object on one line (UTF-8, no trailing newline):
// {"mode":"quiet"|"interactive"|null, "scanOutcome":N|null, "errorText", "title",
//  "messageBoxes":[{"caption","text","buttons":"OK"|"YESNO","answer":"ok"|"yes"|"no"}],
//  "dialog":null|{"status","newInfo","currentInfo","captionOk","result"},
//  "candidates":[{"path","kind","result","counted"}], "rebootRequested"}.
std::string RunReportJson(const RunReport& report);

// A text as a JSON string literal, quotes included.
std::string JsonString(std::u16string_view text);

}  // namespace firmloader
