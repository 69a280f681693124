// The JSON report of a run: field order and forms, and the escaping of texts.
#include "firmloader_cli/run_report.h"

#include <gtest/gtest.h>

namespace firmloader {
namespace {

TEST(RunReportJson, QuietRunWithoutDialog) {
  RunReport r;
  r.mode = RunMode::quiet;
  r.scanOutcome = ERR_FILE_NOTFOUND;
  r.title = u"FirmLoader(v.1.8.0)";
  r.messageBoxes.push_back({u"FirmLoader(v.1.8.0)", u"Could Not Find Image File!", MessageBoxButtons::ok, kIdOk});
  r.candidates.push_back({u"\\Storage Card\\TZ480.PFU", ImageKind::package, 0x20, false});
  EXPECT_EQ(
      RunReportJson(r),
      R"j({"mode":"quiet","scanOutcome":1,"errorText":"","title":"FirmLoader(v.1.8.0)",)j"
      R"j("messageBoxes":[{"caption":"FirmLoader(v.1.8.0)","text":"Could Not Find Image File!","buttons":"OK","answer":"ok"}],)j"
      R"j("dialog":null,"candidates":[{"path":"\\Storage Card\\TZ480.PFU","kind":8,"result":32,"counted":false}],)j"
      R"j("rebootRequested":false})j");
}

TEST(RunReportJson, InteractiveRunWithDialogAndAnswers) {
  RunReport r;
  r.mode = RunMode::interactive;
  r.scanOutcome = ERR_NONE;
  r.messageBoxes.push_back({u"T", u"Q?", MessageBoxButtons::yesNo, kIdNo});
  r.messageBoxes.push_back({u"T", u"Q?", MessageBoxButtons::yesNo, kIdYes});
  r.dialog = DialogRecord{u"S", u"N\r\n", u"C\r\n", true, 1};
  r.rebootRequested = true;
  EXPECT_EQ(RunReportJson(r),
            R"j({"mode":"interactive","scanOutcome":0,"errorText":"","title":"",)j"
            R"j("messageBoxes":[{"caption":"T","text":"Q?","buttons":"YESNO","answer":"no"},)j"
            R"j({"caption":"T","text":"Q?","buttons":"YESNO","answer":"yes"}],)j"
            R"j("dialog":{"status":"S","newInfo":"N\r\n","currentInfo":"C\r\n","captionOk":true,"result":1},)j"
            R"j("candidates":[],"rebootRequested":true})j");
}

TEST(RunReportJson, StoppedRunHasNoModeAndNoOutcome) {
  const std::string json = RunReportJson(RunReport{});
  EXPECT_EQ(json.rfind(R"({"mode":null,"scanOutcome":null,)", 0), 0u) << json;
}

TEST(JsonString, EscapesQuotesBackslashesAndControlCharacters) {
  EXPECT_EQ(JsonString(u"a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(JsonString(u"\r\n\t"), R"("\r\n\t")");
  EXPECT_EQ(JsonString(std::u16string(u"\x01\x1f", 2)), R"("\u0001\u001f")");
  // Sign-extended 8-bit characters and unpaired surrogates come out as valid UTF-8.
  EXPECT_EQ(JsonString(u"\xFFE9"), "\"\xEF\xBF\xA9\"");
  EXPECT_EQ(JsonString(std::u16string(1, char16_t{0xD800})), "\"\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace firmloader
