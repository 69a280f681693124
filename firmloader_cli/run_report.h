// What a FirmLoader run showed and did, gathered by the Linux front end and
// written as one JSON object (firmloader --json).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fwimage/firmloader_state.h"
#include "platform/simulated/device_services_simulated.h"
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

// Keeps every candidate the scan validated and every refusal of the scan, in order.
class ScanRecorder : public ScanObserver {
 public:
  void OnCandidate(const ScanCandidate& candidate) override { candidates.push_back(candidate); }
  void OnScanRefusal(const Refusal& refusal) override { scanRefusals.push_back(refusal); }
  std::vector<ScanCandidate> candidates;
  Refusals scanRefusals;
};

struct RunReport {
  RunMode mode = RunMode::stopped;
  std::optional<ScanOutcome> scanOutcome;
  std::u16string errorText;
  std::u16string title;
  std::vector<MessageBoxRecord> messageBoxes;
  std::optional<DialogRecord> dialog;
  std::vector<ScanCandidate> candidates;  // with the causes of their refusals
  Refusals scanRefusals;                  // why the scan refused what it found
  std::string packageName;                // the pfuFileName the command line gave
  bool signaturesRequired = false;        // the device holds trusted key files
  std::vector<std::string> trustedKeys;   // the fingerprints of the keys it trusts
  std::vector<std::string> keyNotes;      // why a key file is not trusted, one sentence each
  bool rebootRequested = false;
  bool rebootRecorded = false;  // every power request reached power.log
  bool regionUnusable = false;  // the region could not be mapped, or was lost during the run
  bool regionLost = false;      // it was mapped and then lost: no change of it counts as made
  std::string regionNote;       // what the device said about its region, if anything
  bool dryRun = false;
  std::vector<platform::RegionChange> regionChanges;  // none when the region was lost
  std::vector<std::string> powerRequests;             // as power.log has (or would have) them
  std::string log;                                    // the debug lines, in order, in UTF-8
};

// The report as one JSON object on one line (UTF-8, no trailing newline); every text goes
// through one JSON writer that copies valid UTF-8 and writes any other byte as \u00XX:
// {"mode":"quiet"|"interactive"|null, "scanOutcome":N|null, "scanOutcomeName":"ERR_…"|null,
//  "errorText", "title",
//  "messageBoxes":[{"caption","text","buttons":"OK"|"YESNO","answer":"ok"|"yes"|"no"}],
//  "dialog":null|{"status","newInfo","currentInfo","captionOk","result"},
//  "candidates":[{"path","kind","result","counted","kindName","resultBits":["CHK_…"],"reason":T|null}],
//  "rebootRequested", "rebootRecorded", "reason":T|null, "dryRun",
//  "regionChanges":[{"offset","old":HEX,"new":HEX}], "powerRequests":[T], "log":T, "regionLost"}.
// On a device that requires signatures, each candidate also carries
// "signature":{"status":"valid"|"missing"|"invalid"|"not checked","key":FINGERPRINT|null}, and the
// object ends with "signaturesRequired":true, "trustedKeys":[FINGERPRINT], "keyNotes":[T].
std::string RunReportJson(const RunReport& report);

// The name of an image kind as the report gives it: "SBOOT", "EBOOT", "NK", "PACKAGE" (the
// fallback and IPL kinds by their pattern).
std::string KindName(ImageKind kind);

// The name of a scan outcome: "ERR_NONE", "ERR_FILE_NOTFOUND", ...
std::string ScanOutcomeName(ScanOutcome outcome);

// A text of the report as a JSON string literal, quotes included.
std::string JsonString(std::string_view utf8OrBytes);
std::string JsonString(std::u16string_view text);

}  // namespace firmloader
