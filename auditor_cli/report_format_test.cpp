#include "auditor_cli/report_format.h"

#include <gtest/gtest.h>

#include "common/json_writer.h"
#include "testing/auditor_test_support.h"
#include "testing/test_support.h"
#include "verify/md5_checksum.h"

namespace auditor {

namespace {

using testing_support::Md5Of;
using testing_support::TempDir;

class ReportTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(ReportTest, HumanReportListsTheGroupsInTheDialogsOrder) {
  dir_.Write("NK.out", "tampered kernel");
  dir_.Write("EB.out", "eboot");
  dir_.Write("IPL.out", "ipl");
  dir_.Write("DLFirmLoader.exe", "updater");
  dir_.Write("md5cs.txt", "Kernel : " + Md5Of("kernel") + "\r\nEBOOT : " + Md5Of("eboot") +
                              "\r\nIPL : " + Md5Of("ipl") + "\r\nDLFirmLoader : " + Md5Of("updater") + "\r\n");
  const AuditReport report = Audit(dir_.path(), nullptr);
  ASSERT_EQ(report.result, 8);
  const std::string sbootFirst32 = ("Kernel : " + Md5Of("kernel")).substr(0, 32);
  // clang-format off
  EXPECT_EQ(HumanReport(report),
            "Mode: separate images (IPL present)\n"
            "DLFIRMLOADER: matches\n"
            "  FILE :     DLFirmLoader.exe\n"
            "  ORIGINAL : " + Md5Of("updater") + "\n"
            "  COMPARE :  " + Md5Of("updater") + "\n"
            "KERNEL(NK): differs\n"
            "  FILE :     NK.out\n"
            "  ORIGINAL : " + Md5Of("tampered kernel") + "\n"
            "  COMPARE :  " + Md5Of("kernel") + "\n"
            "EBOOT: matches\n"
            "  FILE :     EB.out\n"
            "  ORIGINAL : " + Md5Of("eboot") + "\n"
            "  COMPARE :  " + Md5Of("eboot") + "\n"
            "SBOOT: not found\n"
            "  ORIGINAL : \n"
            "  COMPARE :  " + sbootFirst32 + "\n"
            "IPL: matches\n"
            "  FILE :     IPL.out\n"
            "  ORIGINAL : " + Md5Of("ipl") + "\n"
            "  COMPARE :  " + Md5Of("ipl") + "\n"
            "Merged image: not compared\n"
            "  ORIGINAL : \n"
            "  COMPARE :  \n"
            "FAIL !!! KERNEL's CHECKSUM IS DIFFERENCE\n");
  // clang-format on
  EXPECT_EQ(ExitStatus(report), 8);
}

TEST_F(ReportTest, ControlBytesOfNamesAndFieldsAreShownEscaped) {
  dir_.Write("NK.out", "kernel");
#ifndef _WIN32
  dir_.Write("EB\x1b]0;x\a.out", "eboot");  // Windows names hold no control bytes
#endif
  dir_.Write("md5cs.txt", "a\\b\r\n\x01");
  const std::string human = HumanReport(Audit(dir_.path(), nullptr));
  EXPECT_NE(human.find("KERNEL(NK): differs\n  FILE :     NK.out\n  ORIGINAL : " + Md5Of("kernel") +
                       "\n  COMPARE :  a\\\\b\\r\\n\\x01\n"),
            std::string::npos)
      << human;
#ifndef _WIN32
  EXPECT_NE(human.find("  FILE :     EB\\x1b]0;x\\x07.out\n"), std::string::npos) << human;
  EXPECT_EQ(human.find('\x1b'), std::string::npos);
#endif
}

TEST_F(ReportTest, JsonOfAMergedRun) {
  dir_.Write("TZ480.PFU", "package");
  dir_.Write("FirmLoader.exe", "updater");
  dir_.Write("md5cs.txt", "MERGED : " + Md5Of("package") + "\r\nFirmLoader : " + Md5Of("updater") + "\r\n");
  const AuditReport report = Audit(dir_.path(), nullptr);
  const std::string p = Md5Of("package");
  const std::string u = Md5Of("updater");
  // clang-format off
  EXPECT_EQ(JsonReport(report),
            "{\"verifyMode\":1,\"iplPresent\":0,\"result\":0,\"message\":\"SUCCES!!!\",\"error\":null,"
            "\"caption1011\":\"FIRMLOADER\","
            "\"fields\":{\"1000\":\"\",\"1001\":\"\",\"1002\":\"\",\"1003\":\"" + u + "\",\"1004\":\"\",\"1005\":\"\","
            "\"1006\":\"\",\"1007\":\"" + u + "\",\"1015\":\"\",\"1016\":\"\",\"1027\":\"" + p + "\",\"1028\":\"" + p + "\"},"
            "\"enabled\":{\"1000\":false,\"1001\":false,\"1002\":false,\"1003\":true,\"1004\":false,\"1005\":false,"
            "\"1006\":false,\"1007\":true,\"1015\":false,\"1016\":false,\"1027\":true,\"1028\":true,"
            "\"1020\":false,\"1021\":true},"
            "\"checked\":{\"1020\":false,\"1021\":true},"
            "\"folder\":" + common::JsonString(dir_.path(), common::JsonHighBytes::kUtf8OrEscaped) + ","
            "\"slots\":[{\"slot\":\"merged\",\"label\":\"MERGED :\",\"file\":\"TZ480.PFU\",\"computed\":\"" + p +
            "\",\"expected\":\"" + p + "\",\"verdict\":\"matches\"},"
            "{\"slot\":\"updater\",\"label\":\"FirmLoader :\",\"file\":\"FirmLoader.exe\",\"computed\":\"" + u +
            "\",\"expected\":\"" + u + "\",\"verdict\":\"matches\"}],"
            "\"notes\":[\"merged-image mode, set by the name TZ480.PFU\"]}\n");
  // clang-format on
  EXPECT_EQ(ExitStatus(report), 0);
}

TEST_F(ReportTest, AbandonedRunHasNoResultButTheError) {
  dir_.MakeDir("NK.out");
  const AuditReport report = Audit(dir_.path(), nullptr);
  EXPECT_FALSE(report.result.has_value());
  const std::string error = "Access to " + dir_.Join("NK.out") + " was denied.";
  EXPECT_EQ(report.error, error);
  EXPECT_EQ(ExitStatus(report), 20);
  const std::string json = JsonReport(report);
  EXPECT_EQ(json.substr(0, json.find(",\"caption1011\"")),
            "{\"verifyMode\":0,\"iplPresent\":0,\"result\":null,\"message\":null,\"error\":" +
                common::JsonString(error, common::JsonHighBytes::kUtf8OrEscaped));
  const std::string human = HumanReport(report);
  EXPECT_EQ(human.substr(human.rfind('\n', human.size() - 2) + 1), "No result: the run was abandoned. " + error + "\n");
  EXPECT_NE(human.find("KERNEL(NK): not compared\n"), std::string::npos);
}

TEST(Report, FolderThatCannotBeListedSaysSo) {
  TempDir dir;
  const AuditReport report = Audit(dir.Join("missing"), nullptr);
  EXPECT_EQ(report.result, 1);
  const std::string human = HumanReport(report);
  EXPECT_NE(
      human.find("The folder " + dir.Join("missing") + " cannot be listed.\nFAIL !!! CHECKSUM FILE IS NOT FOUND\n"),
      std::string::npos)
      << human;
}

}  // namespace

}  // namespace auditor
