#include "tools/fwimage/fwimage_cli.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <sys/stat.h>

#include "testing/test_support.h"

namespace fwtool {
namespace {

using ::testing::HasSubstr;

class FwimageCliTest : public ::testing::Test {
 protected:
  int Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return RunFwimageCli(args, out, err);
  }
  testing_support::TempDir temp;
  std::ostringstream out, err;
};

TEST_F(FwimageCliTest, BuildsAndInspectsImages) {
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
    build[1] = temp.Join(build[1]);
    ASSERT_EQ(Run(build), 0) << err.str();
    std::vector<std::string> inspect = {"inspect", build[1]};
    inspect.insert(inspect.end(), c.inspectOptions.begin(), c.inspectOptions.end());
    // 0 for an accepted file, 1 for a refused one.
    EXPECT_EQ(Run(inspect), c.result.find("(accepted)") != std::string::npos ? 0 : 1) << err.str();
    EXPECT_THAT(out.str(), HasSubstr(c.result));
    EXPECT_THAT(out.str(), HasSubstr(c.detail));
  }
}

TEST_F(FwimageCliTest, BuildsAndInspectsPackages) {
  ASSERT_EQ(Run({"sboot", temp.Join("SBOOT.OUT"), "--hw-revision", "10", "--os-minor", "06", "--os-suffix", ""}), 0);
  ASSERT_EQ(Run({"nk", temp.Join("NK.OUT")}), 0);
  ASSERT_EQ(Run({"package", temp.Join("TZ1.PFU"), "--sboot", temp.Join("SBOOT.OUT"), "--nk", temp.Join("NK.OUT")}), 0);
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
  ASSERT_EQ(Run({"inspect", temp.Join("TZ2.PFU")}), 1);
  EXPECT_THAT(out.str(), HasSubstr("(the device cannot position there)"));
  EXPECT_THAT(out.str(), HasSubstr("result      : 0x01 CHK_ACCESS (refused)"));
  // A part whose block the file does not hold.
  ASSERT_EQ(Run({"package", temp.Join("TZ3.PFU"), "--nk", temp.Join("NK.OUT"), "--length", "1000"}), 0);
  Run({"inspect", temp.Join("TZ3.PFU")});
  EXPECT_THAT(out.str(), HasSubstr("note        : parts beyond the end of the file"));
}

TEST_F(FwimageCliTest, OnlyRegularFilesAreRead) {
  ASSERT_EQ(Run({"nk", temp.Join("NK.OUT")}), 0);
  const std::string fifo = temp.Join("TZ480.PFU");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = temp.MakeDir("NK1.OUT");
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"inspect a pipe", {"inspect", fifo}},
      {"inspect a folder", {"inspect", folder}},
      {"a pipe as a package part", {"package", temp.Join("OUT.PFU"), "--nk", fifo}},
      {"a character device as a package part", {"package", temp.Join("OUT.PFU"), "--nk", "/dev/zero"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(c.args), 1);
    EXPECT_THAT(err.str(), HasSubstr("not a regular file"));
    EXPECT_EQ(out.str(), "");
  }
}

TEST_F(FwimageCliTest, HelpAndVersion) {
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_THAT(out.str(), ::testing::MatchesRegex("fwimage [0-9]+\\.[0-9]+\\.[0-9]+\n"));
  EXPECT_EQ(Run({"--help"}), 0);
  for (const char* text : {"TZ*.PFU", "SBOOT*.OUT", "IPL.NB0", "--revision R", "64  usage error", "--version"}) {
    EXPECT_THAT(out.str(), HasSubstr(text));
  }
}

TEST_F(FwimageCliTest, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"nk"},
      {"nk", temp.Join("a"), "--size"},
      {"nk", temp.Join("a"), "--size", "12x"},
      {"nk", temp.Join("a"), "--size", "0x100000000"},
      {"nk", temp.Join("a"), "--hw-revision", std::string(21, '1')},
      {"nk", temp.Join("a"), "--os-date", "2014-05"},
      {"nk", temp.Join("a"), "--bogus", "1"},
      {"inspect", temp.Join("unknown.bin")},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0] + (args.size() > 2 ? " " + args[2] : ""));
    EXPECT_EQ(Run(args), 64);
    // One line saying what is wrong, then where to look; not the whole help.
    EXPECT_THAT(err.str(), ::testing::MatchesRegex("fwimage: [^\n]+\nTry 'fwimage --help' for more information\\.\n"));
  }
  EXPECT_EQ(Run({"--bogus"}), 64);
  EXPECT_EQ(err.str(), "fwimage: unknown option '--bogus'\nTry 'fwimage --help' for more information.\n");
  EXPECT_EQ(Run({"inspect", temp.Join("NK.OUT")}), 1);  // missing file
  EXPECT_THAT(err.str(), HasSubstr("cannot open"));
}

}  // namespace
}  // namespace fwtool
