#include "auditor_cli/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <string>
#include <vector>

#include "common/version.h"
#include "platform/files/directory_listing.h"
#include "testing/auditor_test_support.h"
#include "testing/test_support.h"
#include "verify/md5_checksum.h"

namespace auditor {
namespace {

using testing_support::Md5Of;
using testing_support::TempDir;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome RunWith(const std::vector<std::string>& args) {
  Outcome run{0, "", ""};
  ProgramIo io;
  io.out = [&](std::string_view bytes) { run.out += bytes; };
  io.err = [&](std::string_view bytes) { run.err += bytes; };
  io.processors = 4;
  run.status = RunImageAuditor(args, io);
  return run;
}

// A separate-images release folder named name under base; kernel is NK.out's content.
std::string Release(const TempDir& base, const std::string& name, const std::string& kernel = "kernel") {
  base.MakeDir(name);
  base.Write(name + "/NK.out", kernel);
  base.Write(name + "/EB.out", "eboot");
  base.Write(name + "/SB.out", "sboot");
  base.Write(name + "/FirmLoader.exe", "updater");
  base.Write(name + "/md5cs.txt", "Kernel : " + Md5Of("kernel") + "\r\nEBOOT : " + Md5Of("eboot") + "\r\nSBOOT : " +
                                      Md5Of("sboot") + "\r\nFirmLoader : " + Md5Of("updater") + "\r\n");
  return base.Join(name);
}

TEST(RunImageAuditor, ManyFoldersPrintAsInTurnWhateverTheJobs) {
  TempDir base;
  std::vector<std::string> folders;
  for (int i = 0; i < 12; ++i) {
    // Folders 5 and 9 differ; an empty one in between has no manifest.
    const std::string name = "rel" + std::to_string(i);
    folders.push_back(i == 7 ? base.MakeDir(name) : Release(base, name, i == 5 || i == 9 ? "tampered" : "kernel"));
  }
  for (const char* form : {"", "--json"}) {
    SCOPED_TRACE(form);
    std::vector<std::string> args = folders;
    if (*form != '\0') args.insert(args.begin(), form);
    args.insert(args.begin(), "-j1");
    const Outcome inTurn = RunWith(args);
    for (const char* jobs : {"-j2", "-j8", "-j64"}) {
      args[0] = jobs;
      const Outcome atOnce = RunWith(args);
      EXPECT_EQ(atOnce.out, inTurn.out) << jobs;
      EXPECT_EQ(atOnce.err, inTurn.err) << jobs;
      EXPECT_EQ(atOnce.status, 8) << "the first folder in order that failed";
    }
    EXPECT_EQ(inTurn.status, 8);
  }
  const Outcome human = RunWith(folders);
  EXPECT_EQ(human.out.find("Folder: " + folders[0] + "\nMode: separate images\n"), 0u) << human.out;
  EXPECT_NE(human.out.find("Folder: " + folders[11] + "\n"), std::string::npos);
  EXPECT_NE(human.err.find("image-auditor: " + folders[7] + ": note: no checksum manifest"), std::string::npos)
      << human.err;

  const Outcome json = RunWith(std::vector<std::string>{"--json", folders[0], folders[7], folders[5]});
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 3) << "JSON Lines: one object per folder";
  EXPECT_EQ(json.status, 2) << "the empty folder comes before the differing one";
  EXPECT_EQ(json.err, "") << "notes go into the JSON";
}

TEST(RunImageAuditor, RecursiveFindsTheFoldersWithAManifestInSortedOrder) {
  TempDir base;
  Release(base, "b");
  Release(base, "a");
  base.MakeDir("a/docs");
  Release(base, "a/old");
#ifndef _WIN32
  std::filesystem::create_directory_symlink(base.Join("b"), base.Join("c_link"));  // not followed
#endif
  const Outcome run = RunWith({"--json", "-r", base.path()});
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> folders;
  for (std::size_t at = 0; (at = run.out.find("\"folder\":\"", at)) != std::string::npos;) {
    at += 10;
    std::string folder = run.out.substr(at, run.out.find('"', at) - at);
    for (std::size_t b = 0; (b = folder.find("\\\\", b)) != std::string::npos; ++b) folder.erase(b, 1);
    folders.push_back(folder);
  }
  EXPECT_EQ(folders,
            (std::vector<std::string>{base.Join("a"), platform::JoinPath(base.Join("a"), "old"), base.Join("b")}));
}

TEST(RunImageAuditor, QuietPrintsNothingAndKeepsTheStatus) {
  TempDir base;
  const std::string folder = Release(base, "r", "tampered");
  const Outcome run = RunWith({"--quiet", "-C", folder});
  EXPECT_EQ(run.status, 8);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

TEST(RunImageAuditor, UsageErrorsHelpAndVersion) {
  const Outcome bogus = RunWith({"--bogus"});
  EXPECT_EQ(bogus.status, 64);
  EXPECT_EQ(bogus.out, "");
  EXPECT_EQ(bogus.err, "image-auditor: unknown option '--bogus'\nTry 'image-auditor --help' for more information.\n");
  const Outcome help = RunWith({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: image-auditor [OPTION]... [DIR]...\n", 0), 0u);
  const Outcome version = RunWith({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("image-auditor ") + common::kProjectVersion + "\n");
}

TEST(RunImageAuditor, SealThenVerify) {
  TempDir base;
  const std::string folder = Release(base, "r");
  std::filesystem::remove(base.Join("r/md5cs.txt"));
  const Outcome sealed = RunWith({"--seal", folder});
  EXPECT_EQ(sealed.status, 0) << sealed.err;
  EXPECT_NE(sealed.err.find("note: sealed: wrote the manifest md5cs.txt"), std::string::npos);
  const Outcome again = RunWith({"--seal", folder});
  EXPECT_EQ(again.status, 65);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err,
            "image-auditor: cannot seal the folder: a manifest exists already: md5cs.txt (--force replaces it)\n");
  EXPECT_EQ(RunWith({"--seal", "--force", "--quiet", folder}).status, 0);
}

}  // namespace
}  // namespace auditor
