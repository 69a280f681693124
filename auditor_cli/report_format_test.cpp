/*
 * Checks the human-readable and JSON reports that HumanReport and JsonReport build from an
 * AuditReport, and the exit status that ExitStatus takes from it. Each test fills an in-memory
 * folder with image files and an md5cs.txt checksum file, audits it, and compares the whole report
 * or a telling part of it. The fixture's files_ is the only state, and each test gets a fresh one.
 */
#include "auditor_cli/report_format.h"

#include <gtest/gtest.h>

#include "common/json_writer.h"
#include "platform/files/directory_listing.h"
#include "platform/memory/memory_files.h"
#include "testing/auditor_test_support.h"
#include "verify/md5_checksum.h"

namespace auditor {

namespace {

using testing_support::Md5Of;

// The folder audited, held in memory.
const std::string kDir = "release";

// Starts each test with an in-memory file set that holds only the empty folder kDir, so a test
// sees just the files it writes.
class ReportTest : public ::testing::Test {
 protected:
  ReportTest() { EXPECT_TRUE(files_.AddFolder(kDir)); }
  // Adds the file name, holding bytes, after the folder's other entries.
  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(files_.Add(kDir, name, platform::MemoryEntryKind::regular, bytes));
  }
  // Audits dir through files_, with Audit's other arguments passed as null or empty. Passing a
  // different dir lets a test point at a folder that does not exist.
  AuditReport AuditFolder(const std::string& dir = kDir) { return Audit(dir, nullptr, {}, nullptr, files_); }

  platform::MemoryFiles files_;
};

// Separate-image mode with IPL: each slot is printed in the dialog's order with its verdict. A
// FILE line appears only when a file was found, and the summary line comes last.
TEST_F(ReportTest, HumanReportListsTheGroupsInTheDialogsOrder) {
  Write("NK.out", "tampered kernel");
  Write("EB.out", "eboot");
  Write("IPL.out", "ipl");
  Write("DLFirmLoader.exe", "updater");
  Write("md5cs.txt", "Kernel : " + Md5Of("kernel") + "\r\nEBOOT : " + Md5Of("eboot") + "\r\nIPL : " + Md5Of("ipl") +
                         "\r\nDLFirmLoader : " + Md5Of("updater") + "\r\n");
  const AuditReport report = AuditFolder();
  // Only the kernel differs, and the run ends with result 8, which ExitStatus returns unchanged.
  ASSERT_EQ(report.result, 8);
  // With no SBOOT line in md5cs.txt, the SBOOT compare field is expected to hold the first 32
  // characters of the Kernel line, label included.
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
  Write("NK.out", "kernel");
  Write("EB\x1b]0;x\a.out", "eboot");
  // Checksum text with a backslash, a CR LF and byte 0x01. The compare field must show it on one
  // line with the backslash doubled.
  Write("md5cs.txt", "a\\b\r\n\x01");
  const std::string human = HumanReport(AuditFolder());
  EXPECT_NE(human.find("KERNEL(NK): differs\n  FILE :     NK.out\n  ORIGINAL : " + Md5Of("kernel") +
                       "\n  COMPARE :  a\\\\b\\r\\n\\x01\n"),
            std::string::npos)
      << human;
  // The escape and bell bytes in the name come out as \x1b and \x07, and its other characters stay
  // as written.
  EXPECT_NE(human.find("  FILE :     EB\\x1b]0;x\\x07.out\n"), std::string::npos) << human;
  EXPECT_EQ(human.find('\x1b'), std::string::npos);
}

// TZ480.PFU alone selects merged mode: verifyMode is 1, the updater group's caption comes from its
// label, the merged and updater fields are filled, and only the merged radio button is enabled and
// checked.
TEST_F(ReportTest, JsonOfAMergedRun) {
  Write("TZ480.PFU", "package");
  Write("FirmLoader.exe", "updater");
  Write("md5cs.txt", "MERGED : " + Md5Of("package") + "\r\nFirmLoader : " + Md5Of("updater") + "\r\n");
  const AuditReport report = AuditFolder();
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
            "\"folder\":" + common::JsonString(kDir, common::JsonHighBytes::kUtf8OrEscaped) + ","
            "\"slots\":[{\"slot\":\"merged\",\"label\":\"MERGED :\",\"file\":\"TZ480.PFU\",\"computed\":\"" + p +
            "\",\"expected\":\"" + p + "\",\"verdict\":\"matches\"},"
            "{\"slot\":\"updater\",\"label\":\"FirmLoader :\",\"file\":\"FirmLoader.exe\",\"computed\":\"" + u +
            "\",\"expected\":\"" + u + "\",\"verdict\":\"matches\"}],"
            "\"notes\":[\"merged-image mode, set by the name TZ480.PFU\"]}\n");
  // clang-format on
  EXPECT_EQ(ExitStatus(report), 0);
}

TEST_F(ReportTest, AbandonedRunHasNoResultButTheError) {
  // A folder named NK.out cannot be read as a file, so the run stops with an error and no result.
  ASSERT_TRUE(files_.Add(kDir, "NK.out", platform::MemoryEntryKind::folder));
  const AuditReport report = AuditFolder();
  EXPECT_FALSE(report.result.has_value());
  const std::string error = "Access to " + platform::JoinPath(kDir, "NK.out") + " was denied.";
  EXPECT_EQ(report.error, error);
  EXPECT_EQ(ExitStatus(report), 20);
  const std::string json = JsonReport(report);
  // Only the prefix before caption1011 is compared: result and message are null, and error is the
  // JSON string of the same text.
  EXPECT_EQ(json.substr(0, json.find(",\"caption1011\"")),
            "{\"verifyMode\":0,\"iplPresent\":0,\"result\":null,\"message\":null,\"error\":" +
                common::JsonString(error, common::JsonHighBytes::kUtf8OrEscaped));
  const std::string human = HumanReport(report);
  // Searching back from the second-to-last character skips the final line end, so the substring is
  // the report's last line alone.
  EXPECT_EQ(human.substr(human.rfind('\n', human.size() - 2) + 1), "No result: the run was abandoned. " + error + "\n");
  EXPECT_NE(human.find("KERNEL(NK): not compared\n"), std::string::npos);
}

// A missing folder gives result 1, with a line saying it cannot be listed before the
// missing-checksum-file message.
TEST_F(ReportTest, FolderThatCannotBeListedSaysSo) {
  const std::string missing = platform::JoinPath(kDir, "missing");
  const AuditReport report = AuditFolder(missing);
  EXPECT_EQ(report.result, 1);
  const std::string human = HumanReport(report);
  EXPECT_NE(human.find("The folder " + missing + " cannot be listed.\nFAIL !!! CHECKSUM FILE IS NOT FOUND\n"),
            std::string::npos)
      << human;
}

}  // namespace

}  // namespace auditor
