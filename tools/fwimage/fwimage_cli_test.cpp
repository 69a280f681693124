/*
 * End-to-end tests of RunFwimageCli inside a temporary folder. They build images and packages,
 * inspect them, and check the report lines and exit statuses. They also cover refused inputs and
 * outputs, escaped control bytes, option spellings, help, version and usage errors. DeliverReport
 * is tested on its own against /dev/full and /dev/null.
 */
#include "tools/fwimage/fwimage_cli.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "testing/help_layout.h"
#include "testing/test_support.h"
#include "tools/fwimage/exit_status.h"

namespace fwtool {
namespace {

using ::testing::HasSubstr;

// Each test gets a fresh temporary folder and two string streams that stand in for stdout and
// stderr.
class FwimageCliTest : public ::testing::Test {
 protected:
  // Both streams are cleared before each call, so inside a loop every assertion sees only that
  // call's output.
  int Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return RunFwimageCli(args, out, err);
  }
  testing_support::TempDir temp;
  std::ostringstream out, err;
};

TEST_F(FwimageCliTest, BuildsAndInspectsImages) {
  // result is the expected result line of the report; whether it contains "(accepted)" decides the
  // expected status. detail is one more line the report must also contain.
  struct Case {
    const char* name;
    std::vector<std::string> build;
    std::vector<std::string> inspectOptions;
    std::string result;
    std::string detail;
  };
  // clang-format off
  const Case cases[] = {
      {"default NK", {"nk", "NK.OUT"}, {}, "result      : 0x00 CHK_OK (accepted)", "signature @64  : 0x43454345 (ECEC)"},
      {"small SBOOT", {"sboot", "SBOOT.OUT", "--size", "59999"}, {}, "result      : 0x08 CHK_MISMATCH (refused)",
       "IMAGE_TYPE_SBOOT: File Size Is Mismatched!(size=59999)"},
      {"old OS on the new panel", {"eboot", "EBOOT.OUT", "--os-suffix", "C1"}, {"--new-lcd"},
       "result      : 0x20 CHK_NEWLCD (refused)", "ErrorText   : Device with new LCD, requires 11.05 C2 or later"},
      {"foreign revision", {"nk", "NK1.OUT", "--hw-revision", "12", "--os-date", "2013-3-7"}, {"--revision", "11"},
       "result      : 0x0c CHK_FOREIGN | CHK_MISMATCH (refused)", "OS date     : year 2013, month 3, day 7"},
      {"bad signature as kind 7", {"nk", "X.BIN", "--signature", "0x1"}, {"--kind", "7"},
       "result      : 0x08 CHK_MISMATCH (refused)", "Signature Is Mismatched!"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> build = c.build;
    // The output name in the table is relative; here it is placed in the temporary folder, so no
    // case writes into the working directory.
    build[1] = temp.Join(build[1]);
    ASSERT_EQ(Run(build), 0) << err.str();
    std::vector<std::string> inspect = {"inspect", build[1]};
    inspect.insert(inspect.end(), c.inspectOptions.begin(), c.inspectOptions.end());
    // 0 for an accepted file, 1 for a refused one.
    EXPECT_EQ(Run(inspect), c.result.find("(accepted)") != std::string::npos ? 0 : 1) << err.str();
    // Both lines are matched as substrings of the whole report, not as whole lines.
    EXPECT_THAT(out.str(), HasSubstr(c.result));
    EXPECT_THAT(out.str(), HasSubstr(c.detail));
  }
}

TEST_F(FwimageCliTest, BuildsAndInspectsPackages) {
  // An SBOOT with revision 10, minor 06 and an empty suffix is accepted on its own; it is refused
  // later only on the new panel.
  ASSERT_EQ(Run({"sboot", temp.Join("SBOOT.OUT"), "--hw-revision", "10", "--os-minor", "06", "--os-suffix", ""}), 0);
  ASSERT_EQ(Run({"nk", temp.Join("NK.OUT")}), 0);
  ASSERT_EQ(Run({"package", temp.Join("TZ1.PFU"), "--sboot", temp.Join("SBOOT.OUT"), "--nk", temp.Join("NK.OUT")}), 0);
  // The SBOOT part sits right behind the 48-byte header at 48. The absent EBOOT part has offset 0.
  // NK comes at 48 + 60000 = 60048, because a default SBOOT file is 60000 bytes long, as the
  // output test below also checks.
  EXPECT_THAT(out.str(), HasSubstr("parts at SBOOT=48 EBOOT=0 NK=60048"));
  ASSERT_EQ(Run({"inspect", temp.Join("TZ1.PFU")}), 0);
  EXPECT_THAT(out.str(), HasSubstr("EBOOT part offset @24: 0x00000000 (absent)"));
  EXPECT_THAT(out.str(), HasSubstr("presence    : 13 (SBOOT 1, EBOOT 0, NK 1)"));
  EXPECT_THAT(out.str(), HasSubstr("result      : 0x00 CHK_OK (accepted)"));
  // The new panel refuses the package for its SBOOT part (10.06); the NK part's 11 chooses the text.
  ASSERT_EQ(Run({"inspect", temp.Join("TZ1.PFU"), "--new-lcd"}), 1);
  EXPECT_THAT(out.str(), HasSubstr("result      : 0x20 CHK_NEWLCD (refused)"));
  EXPECT_THAT(out.str(), HasSubstr("ErrorText   : Device with new LCD, requires 11.05 C2 or later"));
  // A header offset the device cannot reach.
  ASSERT_EQ(Run({"package", temp.Join("TZ2.PFU"), "--nk", temp.Join("NK.OUT"), "--nk-offset", "0x7fffff00"}), 0);
  // Building accepts the unreachable offset and exits 0; only inspect refuses the result.
  ASSERT_EQ(Run({"inspect", temp.Join("TZ2.PFU")}), 1);
  EXPECT_THAT(out.str(), HasSubstr("(the device cannot position there)"));
  EXPECT_THAT(out.str(), HasSubstr("result      : 0x01 CHK_ACCESS (refused)"));
  // A part whose block the file does not hold.
  ASSERT_EQ(Run({"package", temp.Join("TZ3.PFU"), "--nk", temp.Join("NK.OUT"), "--length", "1000"}), 0);
  // The exit status is left unchecked here; the test only requires the note about parts lying past
  // the end.
  Run({"inspect", temp.Join("TZ3.PFU")});
  EXPECT_THAT(out.str(), HasSubstr("note        : parts beyond the end of the file"));
}

TEST_F(FwimageCliTest, OnlyRegularFilesAreRead) {
  ASSERT_EQ(Run({"nk", temp.Join("NK.OUT")}), 0);
  const std::string fifo = temp.Join("TZ480.PFU");
  // A pipe under a package-style name: the name alone would choose a kind, so only the file type
  // can refuse it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A folder named like an NK image, which inspect must refuse as a folder rather than try to
  // read.
  const std::string folder = temp.MakeDir("NK1.OUT");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* reason;
  };
  const Case cases[] = {
      {"inspect a pipe", {"inspect", fifo}, "it is not a regular file"},
      {"inspect a folder", {"inspect", folder}, "it is a folder"},
      {"inspect a missing file", {"inspect", temp.Join("NK2.OUT")}, "No such file or directory"},
      {"a pipe as a package part", {"package", temp.Join("OUT.PFU"), "--nk", fifo}, "it is not a regular file"},
      {"a character device as a package part",
       {"package", temp.Join("OUT.PFU"), "--nk", "/dev/zero"},
       "it is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each refusal gives kExitRefusedInput with the reason on err and no report at all on out.
    EXPECT_EQ(Run(c.args), kExitRefusedInput);
    EXPECT_THAT(err.str(), HasSubstr(c.reason));
    EXPECT_EQ(out.str(), "");
  }
  // The refused package parts left no output file behind: nothing is written when an input is
  // refused.
  EXPECT_FALSE(std::filesystem::exists(temp.Join("OUT.PFU")));
}

// A package part can be no longer than its 32-bit offset can address: a longer
// file is refused by its length, before any of its bytes is read.
TEST_F(FwimageCliTest, APartLongerThan4GiBIsRefusedByItsLength) {
  const std::string big = temp.Join("big.out");
  // resize_file makes an empty file sparse at 5 << 30 = 5368709120 bytes, which is more than
  // 4294967295, so the test uses almost no disk space or memory.
  std::filesystem::resize_file(temp.Write("big.out", ""), 5ULL << 30);  // a hole of 5 GiB
  EXPECT_EQ(Run({"package", temp.Join("TZ.PFU"), "--nk", big}), kExitRefusedInput);
  EXPECT_THAT(err.str(), HasSubstr("5368709120 bytes, more than the 4294967295 a package part can have"));
  EXPECT_FALSE(std::filesystem::exists(temp.Join("TZ.PFU")));
}

// The output file is replaced whole or not at all: a link, folder or pipe under
// its name is refused and left as it is; a folder that cannot take it gives the
// system's reason.
TEST_F(FwimageCliTest, OutputReplacesOnlyARegularFileAndSaysWhyNot) {
  temp.Write("target", "kept");
  std::filesystem::create_symlink(temp.Join("target"), temp.Join("link.out"));
  temp.MakeDir("folder.out");
  ASSERT_EQ(::mkfifo(temp.Join("fifo.out").c_str(), 0600), 0);
  temp.Write("old.out", "an older file");
  struct Case {
    const char* name;
    int status;
    std::string message;
  };
  // The missing/x.out case names a folder that does not exist, so no temporary file can be created
  // there; that is kExitOutput with the system's reason, not a refused input.
  const Case cases[] = {
      {"link.out", kExitRefusedInput, "fwimage: not writing " + temp.Join("link.out") + ": it is a symbolic link\n"},
      {"folder.out", kExitRefusedInput, "it is a folder\n"},
      {"fifo.out", kExitRefusedInput, "it is not a regular file\n"},
      {"missing/x.out", kExitOutput, ": No such file or directory\n"},
      {"old.out", kExitSuccess, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case tries to write a default SBOOT under that name.
    EXPECT_EQ(Run({"sboot", temp.Join(c.name)}), c.status);
    EXPECT_THAT(err.str(), ::testing::EndsWith(c.message));
  }
  EXPECT_EQ(temp.Read("target"), "kept");
  // old.out was replaced by a default SBOOT, which is 60000 bytes long.
  EXPECT_EQ(std::filesystem::file_size(temp.Join("old.out")), 60000u);
  std::set<std::string> names;
  // Listing the folder shows that no case, failed or not, left a temporary file behind.
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"target", "link.out", "folder.out", "fifo.out", "old.out"}))
      << "no temporary file is left";
}

TEST_F(FwimageCliTest, ControlBytesOfANameAreShownEscaped) {
  // The report shows the name with its control bytes and newline escaped. A default NK file is
  // 10485760 bytes long.
  EXPECT_EQ(Run({"nk", temp.Join("a\x1b[2Jb\n.out")}), 0);
  EXPECT_THAT(out.str(), HasSubstr("a\\x1b[2Jb\\n.out (10485760 bytes)"));
  // A missing file with a control byte in its name: the error message shows that byte escaped too.
  EXPECT_EQ(Run({"inspect", temp.Join("NK\x07.OUT")}), kExitRefusedInput);
  EXPECT_THAT(err.str(), HasSubstr("NK\\x07.OUT: No such file or directory"));
}

// Options as the GNU tools take them: with "=" or as the next argument, before
// or after the file, abbreviated.
TEST_F(FwimageCliTest, OptionsInEveryFormTheGnuToolsTake) {
  const std::vector<std::vector<std::string>> forms = {
      {"nk", "OUT", "--size=100"},
      {"nk", "OUT", "--size", "100"},
      {"nk", "--size=100", "OUT"},
      {"nk", "OUT", "--siz=0x64"},
  };
  // args is taken by value, so the replace below does not change forms.
  for (std::vector<std::string> args : forms) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // "--siz=0x64" combines an abbreviation with a hexadecimal value: 0x64 is 100, the same size
    // as the other forms.
    std::replace(args.begin(), args.end(), std::string("OUT"), temp.Join("x.out"));
    ASSERT_EQ(Run(args), 0) << err.str();
    EXPECT_EQ(std::filesystem::file_size(temp.Join("x.out")), 100u);
    // The file is removed so that the next form must create it anew, and its size check sees only
    // that form's file.
    std::filesystem::remove(temp.Join("x.out"));
  }
  EXPECT_EQ(Run({"--he"}), 0);
  EXPECT_THAT(out.str(), ::testing::StartsWith("Usage: fwimage "));
  // "-h" after the action is handled by the action's own parse, which also knows "help".
  EXPECT_EQ(Run({"inspect", "-h"}), 0);
  EXPECT_THAT(out.str(), ::testing::StartsWith("Usage: fwimage "));
}

TEST_F(FwimageCliTest, HelpAndVersion) {
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_THAT(out.str(), ::testing::MatchesRegex("fwimage [0-9]+\\.[0-9]+\\.[0-9]+\n"));
  EXPECT_EQ(Run({"--help"}), 0);
  // The layout check is given kExitStatuses, so it can compare the help's status section with the
  // statuses the program uses.
  EXPECT_TRUE(testing_support::FollowsHelpLayout(out.str(), "fwimage", kExitStatuses));
  for (const char* text : {"TZ*.PFU", "SBOOT*.OUT", "IPL.NB0", "--revision=R", "--sboot-day=N", "--length=N"}) {
    EXPECT_THAT(out.str(), HasSubstr(text));
  }
}

TEST_F(FwimageCliTest, UsageErrors) {
  // Each command line must be refused: a missing or unknown action, a missing OUT or two of them,
  // missing, malformed or out-of-range values, over-long texts, a bad date, an unknown option, the
  // ambiguous "--os", an inspect name with no kind, and sign or verify without a key, with a wrong
  // key count, without a file, with an empty signature name, with two files, or with an inspect
  // option.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"nk"},
      {"nk", "a", "b"},
      {"nk", temp.Join("a"), "--size"},
      {"nk", temp.Join("a"), "--size", "12x"},
      {"nk", temp.Join("a"), "--size", "0x100000000"},
      {"nk", temp.Join("a"), "--hw-revision", std::string(21, '1')},
      {"nk", temp.Join("a"), "--os-date", "2014-05"},
      {"nk", temp.Join("a"), "--bogus", "1"},
      {"nk", temp.Join("a"), "--os=1"},
      {"inspect", temp.Join("unknown.bin")},
      {"inspect", temp.Join("NK.OUT"), "--revision", std::string(20, '1')},
      {"sign", temp.Join("a")},
      {"sign", "--key", temp.Join("k1"), "--key", temp.Join("k2"), temp.Join("a")},
      {"sign", "--key", temp.Join("k1")},
      {"sign", "--key", temp.Join("k1"), "--signature=", temp.Join("a")},
      {"verify", temp.Join("a")},
      {"verify", "--key", temp.Join("k1"), temp.Join("a"), temp.Join("b")},
      {"verify", "--key", temp.Join("k1"), temp.Join("a"), "--kind=nk"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_EQ(Run(args), kExitUsage);
    // One line saying what is wrong, then where to look; not the whole help.
    EXPECT_THAT(err.str(), ::testing::MatchesRegex("fwimage: [^\n]+\nTry 'fwimage --help' for more information\\.\n"));
  }
  // The top-level parse refuses an unknown option with the exact two-line message.
  EXPECT_EQ(Run({"--bogus"}), kExitUsage);
  EXPECT_EQ(err.str(), "fwimage: unknown option '--bogus'\nTry 'fwimage --help' for more information.\n");
  // No case created "a": every usage error is found before anything is written.
  EXPECT_FALSE(std::filesystem::exists(temp.Join("a")));
}

// The report counts only once it is written: a full output is exit status 74
// with the system's reason.
TEST(FwimageReport, AnOutputThatCannotTakeTheReportIsExitStatus74) {
  std::ostringstream err;
  // Opening /dev/full succeeds, but writing to it fails with ENOSPC, so the failure appears at the
  // write or the flush.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(DeliverReport("wrote x (1 bytes)\n", full, err, kExitSuccess), kExitOutput);
  EXPECT_EQ(err.str(), "fwimage: cannot write the report: No space left on device\n");
  (void)std::fclose(full);

  // /dev/null takes every byte, so the status passed in comes back unchanged, even a nonzero one,
  // and nothing is written to err.
  std::FILE* null = std::fopen("/dev/null", "w");
  ASSERT_NE(null, nullptr);
  err.str("");
  EXPECT_EQ(DeliverReport("report\n", null, err, kExitRefusedByValidation), kExitRefusedByValidation);
  EXPECT_EQ(err.str(), "");
  (void)std::fclose(null);
}

}  // namespace
}  // namespace fwtool
