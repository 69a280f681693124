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

// A run of region bytes that changed (or, in a dry run, would have changed).
struct RegionChange {
  std::size_t offset = 0;
  std::vector<std::uint8_t> before;
  std::vector<std::uint8_t> after;
};

// The runs of bytes in which after differs from before (equal lengths; none otherwise).
std::vector<RegionChange> RegionChanges(const std::vector<std::uint8_t>& before,
                                        const std::vector<std::uint8_t>& after);

struct RunReport {
  RunMode mode = RunMode::stopped;
  std::optional<ScanOutcome> scanOutcome;
  std::u16string errorText;
  std::u16string title;
  std::vector<MessageBoxRecord> messageBoxes;
  std::optional<DialogRecord> dialog;
  std::vector<ScanCandidate> candidates;
  std::vector<std::string> candidateReasons;  // beside candidates: why each was refused ("" when accepted)
  bool rebootRequested = false;
  bool rebootRecorded = false;  // every power request reached power.log
  std::string reason;           // why the run ended without an update request ("" when it requested one)
  bool dryRun = false;
  std::vector<RegionChange> regionChanges;
  std::vector<std::string> powerRequests;  // as power.log has (or would have) them
  std::u16string log;                      // the debug lines, in order
};

// The report as one JSON object on one line (UTF-8, no trailing newline):
// {"mode":"quiet"|"interactive"|null, "scanOutcome":N|null, "scanOutcomeName":"ERR_…"|null,
//  "errorText", "title",
//  "messageBoxes":[{"caption","text","buttons":"OK"|"YESNO","answer":"ok"|"yes"|"no"}],
//  "dialog":null|{"status","newInfo","currentInfo","captionOk","result"},
//  "candidates":[{"path","kind","result","counted","kindName","resultBits":["CHK_…"],"reason":T|null}],
//  "rebootRequested", "rebootRecorded", "reason":T|null, "dryRun",
//  "regionChanges":[{"offset","old":HEX,"new":HEX}], "powerRequests":[T], "log":T}.
std::string RunReportJson(const RunReport& report);

// The name of an image kind as the report gives it: "SBOOT", "EBOOT", "NK", "PACKAGE" (the
// fallback and IPL kinds by their pattern).
std::string KindName(ImageKind kind);

// The name of a scan outcome: "ERR_NONE", "ERR_FILE_NOTFOUND", ...
std::string ScanOutcomeName(ScanOutcome outcome);

// A text as a JSON string literal, quotes included.
std::string JsonString(std::u16string_view text);

}  // namespace firmloader
