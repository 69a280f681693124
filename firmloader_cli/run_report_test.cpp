// The JSON report of a run: field order and forms, and the escaping of texts.
#include "firmloader_cli/run_report.h"

#include <gtest/gtest.h>

#include "fwimage/image_validation.h"

namespace firmloader {
namespace {

// Checks the whole single-line output of a quiet run that found no image, from mode through
// regionLost, with both candidates and their reasons.
TEST(RunReportJson, QuietRunWithoutDialog) {
  RunReport r;
  r.mode = RunMode::quiet;
  r.scanOutcome = ERR_FILE_NOTFOUND;
  r.title = u"FirmLoader(v.1.8.0)";
  r.messageBoxes.push_back({u"FirmLoader(v.1.8.0)", u"Could Not Find Image File!", MessageBoxButtons::ok, kIdOk});
  // Result 0x20 is written as 32 with the single bit name CHK_NEWLCD. The reason sentence is built
  // from the refusal's part, found value and accepted values.
  r.candidates.push_back(
      {u"\\Storage Card\\TZ480.PFU",
       ImageKind::package,
       0x20,
       false,
       {{RefusalCause::newDisplayPanel, 0x20, "NK", "OS version", "11.05.C1", {"11.05 C2 or later"}}}});
  // 0x0C sets two bits, so two names are listed: CHK_FOREIGN (0x04) and CHK_MISMATCH (0x08). The
  // flashImage kind is named "NK" and numbered 6.
  r.candidates.push_back({u"\\Storage Card\\NK1.OUT",
                          ImageKind::flashImage,
                          0x0C,
                          false,
                          {{RefusalCause::hwRevision, 0x0C, "", "hwRevision", "12", {"10", "11"}}}});
  // The scan refusal has no field of its own in the output. It shows up only as the run-level
  // "reason" sentence.
  r.scanRefusals.push_back({RefusalCause::packageNotFound, 0, "", "package name", "TZ9.PFU", {}});
  r.dryRun = true;
  // These bytes are expected as the hex strings "0100" and "0140", next to the decimal offset
  // 1764.
  r.regionChanges.push_back({1764, {0x01, 0x00}, {0x01, 0x40}});
  r.powerRequests = {"KernelIoControl IOCTL_HAL_PRE_REBOOT 1"};
  // The log's CR LF must come out as the JSON escapes \r\n.
  r.log = "[FirmLoader] a\r\n";
  EXPECT_EQ(
      RunReportJson(r),
      R"j({"mode":"quiet","scanOutcome":1,"scanOutcomeName":"ERR_FILE_NOTFOUND","errorText":"",)j"
      R"j("title":"FirmLoader(v.1.8.0)",)j"
      R"j("messageBoxes":[{"caption":"FirmLoader(v.1.8.0)","text":"Could Not Find Image File!","buttons":"OK","answer":"ok"}],)j"
      R"j("dialog":null,"candidates":[{"path":"\\Storage Card\\TZ480.PFU","kind":8,"result":32,"counted":false,)j"
      R"j("kindName":"PACKAGE","resultBits":["CHK_NEWLCD"],"reason":"the device has the new display panel, )j"
      R"j(which needs OS 11.05 C2 or later, and the NK part holds OS 11.05.C1"},)j"
      R"j({"path":"\\Storage Card\\NK1.OUT","kind":6,"result":12,"counted":false,)j"
      R"j("kindName":"NK","resultBits":["CHK_FOREIGN","CHK_MISMATCH"],)j"
      R"j("reason":"hardware revision 12 is not one of 10, 11"}],)j"
      R"j("rebootRequested":false,"rebootRecorded":false,)j"
      R"j("reason":"no file named TZ9.PFU on the storage card or in the root","dryRun":true,)j"
      R"j("regionChanges":[{"offset":1764,"old":"0100","new":"0140"}],)j"
      R"j("powerRequests":["KernelIoControl IOCTL_HAL_PRE_REBOOT 1"],"log":"[FirmLoader] a\r\n",)j"
      R"j("regionLost":false})j");
}

// Checks that message boxes keep their order and answers, that a dialog becomes an object, and
// that empty lists become [] while an empty reason becomes null.
TEST(RunReportJson, InteractiveRunWithDialogAndAnswers) {
  RunReport r;
  r.mode = RunMode::interactive;
  r.scanOutcome = ERR_NONE;
  r.messageBoxes.push_back({u"T", u"Q?", MessageBoxButtons::yesNo, kIdNo});
  r.messageBoxes.push_back({u"T", u"Q?", MessageBoxButtons::yesNo, kIdYes});
  // captionOk true and result 1 are expected as the JSON values true and 1.
  r.dialog = DialogRecord{u"S", u"N\r\n", u"C\r\n", true, 1};
  r.rebootRequested = true;
  EXPECT_EQ(RunReportJson(r),
            R"j({"mode":"interactive","scanOutcome":0,"scanOutcomeName":"ERR_NONE","errorText":"","title":"",)j"
            R"j("messageBoxes":[{"caption":"T","text":"Q?","buttons":"YESNO","answer":"no"},)j"
            R"j({"caption":"T","text":"Q?","buttons":"YESNO","answer":"yes"}],)j"
            R"j("dialog":{"status":"S","newInfo":"N\r\n","currentInfo":"C\r\n","captionOk":true,"result":1},)j"
            R"j("candidates":[],"rebootRequested":true,"rebootRecorded":false,"reason":null,"dryRun":false,)j"
            R"j("regionChanges":[],"powerRequests":[],"log":"","regionLost":false})j");
}

// Checks only the opening of the output: rfind from position 0 is true only for a prefix. The
// default stopped mode and the missing outcome should both be null.
TEST(RunReportJson, StoppedRunHasNoModeAndNoOutcome) {
  const std::string json = RunReportJson(RunReport{});
  EXPECT_EQ(json.rfind(R"({"mode":null,"scanOutcome":null,)", 0), 0u) << json;
}

// 0x24 is 0x04 | 0x20, and the names come out lowest bit first.
TEST(ResultNames, EveryBitAndTheOutcomes) {
  EXPECT_EQ(ResultBitNames(0x24), (std::vector<std::string>{"CHK_FOREIGN", "CHK_NEWLCD"}));
  EXPECT_EQ(ResultBitNames(0x01), (std::vector<std::string>{"CHK_ACCESS"}));
  EXPECT_EQ(ScanOutcomeName(ERR_FILE_MULTICOPYES), "ERR_FILE_MULTICOPYES");
  EXPECT_EQ(KindName(ImageKind::eboot), "EBOOT");
}

// Checks the escaping of quotes, backslashes, control characters and bytes that are not UTF-8.
TEST(JsonString, EscapesQuotesBackslashesAndControlCharactersAndBytesThatAreNotUtf8) {
  EXPECT_EQ(JsonString(u"a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(JsonString(u"\r\n\t"), R"("\r\n\t")");
  EXPECT_EQ(JsonString(std::u16string(u"\x01\x1f", 2)), R"("\u0001\u001f")");
  // Sign-extended 8-bit characters and unpaired surrogates come out as valid UTF-8.
  EXPECT_EQ(JsonString(u"\xFFE9"), "\"\xEF\xBF\xA9\"");
  EXPECT_EQ(JsonString(std::u16string(1, char16_t{0xD800})), "\"\xEF\xBF\xBD\"");
  // Bytes from a file that are not UTF-8 are written as \u00XX; valid UTF-8 is copied.
  EXPECT_EQ(JsonString(std::string_view("C\x80 \xC3\xA9")), "\"C\\u0080 \xC3\xA9\"");
}

}  // namespace
}  // namespace firmloader
