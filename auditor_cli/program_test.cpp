/*
 * Runs RunImageAuditor end to end over release folders built in temporary directories, and
 * captures stdout, stderr and the exit status through the ProgramIo callbacks. Release builds a
 * separate-images folder whose md5cs.txt lists the MD5s of fixed contents, so giving it a
 * different kernel text makes that one folder fail. The tests cover several behaviours: the job
 * count must never change output or status, many folders get a summary on stderr, and the quiet
 * modes are checked. They also cover how a DIR argument is read, recursion, sealing with its
 * refusals and folder lock, SHA256SUMS checking, and key loading.
 */
#include "auditor_cli/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "auditor_cli/exit_status.h"
#include "common/version.h"
#include "platform/crypto/sha256.h"
#include "platform/files/directory_listing.h"
#include "platform/files/folder_lock.h"
#include "platform/files/path_info.h"
#include "testing/auditor_test_support.h"
#include "testing/test_support.h"
#include "verify/result_text.h"

namespace auditor {
namespace {

using testing_support::Md5Of;
using testing_support::TempDir;

// What one run leaves: the exit status and everything written to each stream, joined in the order
// of the calls.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Leaves terminal null, as if stderr were not a terminal. It also fixes processors at 4, so the
// default job count does not depend on the machine running the test.
Outcome RunWith(const std::vector<std::string>& args) {
  Outcome run{0, "", ""};
  ProgramIo io;
  // The lambdas hold run by reference. They are only called inside RunImageAuditor, before run is
  // returned.
  io.out = [&](std::string_view bytes) { run.out += bytes; };
  io.err = [&](std::string_view bytes) { run.err += bytes; };
  io.processors = 4;
  run.status = RunImageAuditor(args, io);
  return run;
}

// The last line of text, without its line end.
std::string LastLine(std::string text) {
  // One trailing newline is dropped first, so a text ending in a line end yields its last line
  // rather than an empty string. For example, "a\nb\n" becomes "a\nb", rfind finds index 1, and
  // the result is "b".
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t start = text.rfind('\n');
  // With no newline left, the whole text is one line.
  return start == std::string::npos ? text : text.substr(start + 1);
}

// A separate-images release folder named name under base; kernel is NK.out's content.
std::string Release(const TempDir& base, const std::string& name, const std::string& kernel = "kernel") {
  base.MakeDir(name);
  base.Write(name + "/NK.out", kernel);
  base.Write(name + "/EB.out", "eboot");
  base.Write(name + "/SB.out", "sboot");
  base.Write(name + "/FirmLoader.exe", "updater");
  // The manifest always lists the MD5 of "kernel", not of the kernel argument, with CRLF line
  // ends. Any other kernel text therefore makes only the kernel's checksum differ, while the other
  // three files match.
  base.Write(name + "/md5cs.txt", "Kernel : " + Md5Of("kernel") + "\r\nEBOOT : " + Md5Of("eboot") + "\r\nSBOOT : " +
                                      Md5Of("sboot") + "\r\nFirmLoader : " + Md5Of("updater") + "\r\n");
  return base.Join(name);
}

// The run with one job is the reference: the 2, 8 and 64 job runs must match its stdout and stderr
// byte for byte, in both text and JSON form. The status is 8 because folder 5, the first failing
// folder in argument order, has a changed kernel, whichever job finishes first.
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
    // The job option is always put in front last, so it is args[0] and can be swapped for each job
    // count below. An empty form leaves the text output.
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
  // A match at offset 0 shows the text report opens with the first folder's header, so output
  // follows argument order. Folder 7's note goes to stderr, not stdout.
  EXPECT_EQ(human.out.find("Folder: " + folders[0] + "\nMode: separate images\n"), 0u) << human.out;
  EXPECT_NE(human.out.find("Folder: " + folders[11] + "\n"), std::string::npos);
  EXPECT_NE(human.err.find("image-auditor: " + folders[7] + ": note: no checksum manifest"), std::string::npos)
      << human.err;

  // The status follows argument order, not severity: folder 7 is named before folder 5, so its
  // status, 2, is returned even though folder 5 fails too.
  const Outcome json = RunWith(std::vector<std::string>{"--json", folders[0], folders[7], folders[5]});
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 3) << "JSON Lines: one object per folder";
  EXPECT_EQ(json.status, 2) << "the empty folder comes before the differing one";
  EXPECT_EQ(std::count(json.err.begin(), json.err.end(), '\n'), 1) << "notes go into the JSON; only the summary here";
}

// The last line on stderr counts the folders checked and names each failure.
TEST(RunImageAuditor, SummaryOfManyFoldersNamesEachFailure) {
  TempDir base;
  const std::string good = Release(base, "good");
  const std::string tampered = Release(base, "tampered", "another kernel");
  const std::string missing = base.Join("missing");
  const std::vector<std::string> folders = {good, tampered, missing, Release(base, "also good")};
  // Failures are listed in argument order, each with its reason in parentheses. For a checksum
  // mismatch the reason is the result text; for a missing folder it is the error InspectPath
  // gives, so the test does not depend on the platform's wording.
  const std::string summary = "image-auditor: 2 verified, 2 failed: " + tampered +
                              " (FAIL !!! KERNEL's CHECKSUM IS DIFFERENCE), " + missing + " (" +
                              platform::InspectPath(missing).error + ")";
  // In each of these modes the summary is still stderr's last line. Under --quiet it appears only
  // because there are failures.
  for (const char* quiet : {"--no-progress", "--quiet", "--json"}) {
    SCOPED_TRACE(quiet);
    std::vector<std::string> args = folders;
    args.insert(args.begin(), quiet);
    const Outcome run = RunWith(args);
    EXPECT_EQ(run.status, 8);
    EXPECT_EQ(LastLine(run.err), summary);
  }
  const Outcome allGood = RunWith({good, good});
  EXPECT_EQ(LastLine(allGood.err), "image-auditor: 2 verified, 0 failed");
  EXPECT_EQ(RunWith({"--quiet", good, good}).err, "") << "--quiet: a summary only of failures";
  EXPECT_EQ(RunWith({tampered}).err.find("verified"), std::string::npos) << "one folder: no summary";
}

// --quiet silences stdout and notes; an error still says what went wrong.
TEST(RunImageAuditor, QuietKeepsTheErrors) {
  // Putting folders where md5cs.txt and EB.out should be makes the manifest unloadable and makes
  // reading an image fail. The second case leaves the run with no result, which gives status 20.
  TempDir base;
  const std::string tampered = Release(base, "tampered", "another kernel");
  const std::string unreadable = Release(base, "unreadable");
  std::filesystem::remove(base.Join("unreadable/md5cs.txt"));
  base.MakeDir("unreadable/md5cs.txt");
  const std::string abandoned = Release(base, "abandoned");
  std::filesystem::remove(base.Join("abandoned/EB.out"));
  base.MakeDir("abandoned/EB.out");
  struct Case {
    std::string folder;
    int status;
    std::string err;
  };
  // Under --quiet and --status, a checksum mismatch prints nothing at all. A missing folder, an
  // unloadable manifest and an abandoned run each still print exactly one error line.
  const Case cases[] = {
      {tampered, 8, ""},
      {base.Join("nonexistent"), 1,
       "image-auditor: " + base.Join("nonexistent") + ": " + platform::InspectPath(base.Join("nonexistent")).error +
           "\n"},
      {unreadable, 1, "image-auditor: the manifest md5cs.txt cannot be loaded: a folder, not a file\n"},
      {abandoned, 20, "image-auditor: Access to " + platform::JoinPath(abandoned, "EB.out") + " was denied.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    for (const char* quiet : {"--quiet", "--status"}) {
      const Outcome run = RunWith({quiet, c.folder});
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, c.err);
    }
  }
}

// A DIR that is not there, or not a folder, fails before any table; a
// manifest named instead of its folder stands for the folder.
TEST(RunImageAuditor, WhatADirArgumentStandsFor) {
  TempDir base;
  const std::string release = Release(base, "release");
  const std::string file = base.Write("notes.txt", "x");
  // Three wrong arguments: a missing path, a plain file, and a manifest-like name that does not
  // exist. Each fails with status 1, empty stdout, and a single stderr line that begins with the
  // argument itself.
  for (const std::string& wrong : {base.Join("nonexistent"), file, platform::JoinPath(release, "md5cs_none.txt")}) {
    SCOPED_TRACE(wrong);
    for (const char* form : {"--no-progress", "--json"}) {
      const Outcome run = RunWith({form, wrong});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "") << "no table";
      EXPECT_EQ(run.err.rfind("image-auditor: " + wrong + ": ", 0), 0u) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
  }

  const Outcome byFolder = RunWith({release});
  const std::string manifest = platform::JoinPath(release, "md5cs.txt");
  // Naming the folder's md5cs.txt verifies the folder. The report equals the one for the folder,
  // and only a note on stderr says which folder was meant.
  const Outcome byManifest = RunWith({manifest});
  EXPECT_EQ(byManifest.status, 0);
  EXPECT_EQ(byManifest.out, byFolder.out);
  EXPECT_EQ(byManifest.err,
            "image-auditor: note: " + manifest + " names a manifest: verifying its folder " + release + "\n");
}

TEST(RunImageAuditor, UsageErrorsHelpAndVersion) {
  // An unknown option fails with the usage status, nothing on stdout and a hint. --help and
  // --version succeed with their text on stdout.
  const Outcome bogus = RunWith({"--bogus"});
  EXPECT_EQ(bogus.status, kExitUsage);
  EXPECT_EQ(bogus.out, "");
  EXPECT_EQ(bogus.err, "image-auditor: unknown option '--bogus'\nTry 'image-auditor --help' for more information.\n");
  const Outcome help = RunWith({"--help"});
  EXPECT_EQ(help.status, kExitVerified);
  EXPECT_EQ(help.out.rfind("Usage: image-auditor [OPTION]... [DIR]...\n", 0), 0u);
  const Outcome version = RunWith({"--version"});
  EXPECT_EQ(version.status, kExitVerified);
  EXPECT_EQ(version.out, std::string("image-auditor ") + common::kProjectVersion + "\n");
}

// -r verifies every release folder: one without a manifest fails as it does
// when named alone, rather than being passed over.
TEST(RunImageAuditor, RecursiveVerifiesReleaseFoldersWithoutAManifestToo) {
  TempDir base;
  Release(base, "a");
  Release(base, "b");
  std::filesystem::remove(base.Join("b/md5cs.txt"));
  // Folder b lacks its manifest, and c holds only an empty docs subfolder, with no release file.
  base.MakeDir("c/docs");
  const Outcome alone = RunWith({base.Join("b")});
  EXPECT_EQ(alone.status, 8);
  // Under -r, b must fail with the same 8 it gives when named alone. The summary counts only a and
  // b, because c is not a release folder.
  const Outcome all = RunWith({"-r", base.path()});
  EXPECT_EQ(all.status, 8);
  EXPECT_NE(all.out.find("Folder: " + base.Join("a") + "\n"), std::string::npos);
  EXPECT_NE(all.out.find("Folder: " + base.Join("b") + "\n"), std::string::npos);
  EXPECT_EQ(all.out.find("Folder: " + base.Join("c")), std::string::npos) << "no release file there";
  EXPECT_EQ(LastLine(all.err),
            "image-auditor: 1 verified, 1 failed: " + base.Join("b") + " (FAIL !!! KERNEL's CHECKSUM IS DIFFERENCE)");
}

TEST(RunImageAuditor, RecursiveFindsTheReleaseFoldersInSortedOrder) {
  TempDir base;
  // The folders are made out of order (b before a) to show that -r sorts them. a/docs has no
  // release file, and a/old is a release folder nested inside another and must still be found.
  Release(base, "b");
  Release(base, "a");
  base.MakeDir("a/docs");
  Release(base, "a/old");
#ifndef _WIN32
  // The link, made only off Windows, must not add b a second time.
  std::filesystem::create_directory_symlink(base.Join("b"), base.Join("c_link"));  // not followed
#endif
  const Outcome run = RunWith({"--json", "-r", base.path()});
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> folders;
  // Collects each "folder" value from the JSON Lines; 10 is the length of "folder":" with both
  // quotes. The value is read up to the next quote.
  for (std::size_t at = 0; (at = run.out.find("\"folder\":\"", at)) != std::string::npos;) {
    at += 10;
    std::string folder = run.out.substr(at, run.out.find('"', at) - at);
    // Each escaped pair of backslashes, as Windows paths carry, is cut to one; ++b then steps past
    // the backslash that stays.
    for (std::size_t b = 0; (b = folder.find("\\\\", b)) != std::string::npos; ++b) folder.erase(b, 1);
    folders.push_back(folder);
  }
  EXPECT_EQ(folders,
            (std::vector<std::string>{base.Join("a"), platform::JoinPath(base.Join("a"), "old"), base.Join("b")}));
}

TEST(RunImageAuditor, SealThenVerify) {
  TempDir base;
  const std::string folder = Release(base, "r");
  std::filesystem::remove(base.Join("r/md5cs.txt"));
  // The folder has no manifest, so the seal writes both md5cs.txt and SHA256SUMS. The second seal
  // refuses with one line for each file already in the way, and --force then replaces both.
  const Outcome sealed = RunWith({"--seal", folder});
  EXPECT_EQ(sealed.status, 0) << sealed.err;
  EXPECT_NE(sealed.err.find("note: sealed: wrote the manifest md5cs.txt and SHA256SUMS\n"), std::string::npos);
  const Outcome again = RunWith({"--seal", folder});
  EXPECT_EQ(again.status, kExitRefused);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err,
            "image-auditor: cannot seal the folder: a manifest exists already: md5cs.txt (--force replaces it)\n"
            "image-auditor: cannot seal the folder: SHA256SUMS exists already (--force replaces it)\n");
  EXPECT_EQ(RunWith({"--seal", "--force", "--quiet", folder}).status, 0);

  // A manifest named instead of the folder gives the name to write.
  const Outcome named =
      RunWith({"--seal", platform::JoinPath(folder, "md5cs.txt"), platform::JoinPath(folder, "md5cs_v2.txt")});
  EXPECT_EQ(named.status, kExitRefused) << "md5cs.txt exists, and the folder is sealed once";
  // With both files gone, naming md5cs_v2.txt writes the manifest under that name, starting with
  // the kernel line.
  std::filesystem::remove(base.Join("r/md5cs.txt"));
  std::filesystem::remove(base.Join("r/SHA256SUMS"));
  const Outcome renamed = RunWith({"--seal", platform::JoinPath(folder, "md5cs_v2.txt")});
  EXPECT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_EQ(base.Read("r/md5cs_v2.txt").substr(0, 9), "Kernel : ");
}

// A seal that could never verify, or would leave a release file unchecked,
// writes nothing and gives every reason.
TEST(RunImageAuditor, SealRefusesWhatWouldNotVerify) {
  TempDir base;
  base.MakeDir("merged");
  // merged mixes TZ480.PFU with image names, and the refusal names that file as what makes the
  // folder a merged one; images has three images but no FirmLoader.exe.
  for (const char* name : {"TZ480.PFU", "FirmLoader.exe", "NK.OUT", "EBOOT.OUT"})
    base.Write(std::string("merged/") + name, name);
  base.MakeDir("images");
  for (const char* name : {"NK.OUT", "EBOOT.OUT", "SBOOT.OUT"}) base.Write(std::string("images/") + name, name);
  // Neither folder may be sealed: each run is refused, stdout stays empty, the reasons end in a
  // hint to seal again, and no md5cs.txt is written.
  for (const char* folder : {"merged", "images"}) {
    SCOPED_TRACE(folder);
    const Outcome run = RunWith({"--seal", base.Join(folder)});
    EXPECT_EQ(run.status, kExitRefused);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("image-auditor: cannot seal the folder: "), std::string::npos);
    EXPECT_NE(run.err.find("then seal again\n"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(base.Join(std::string(folder) + "/md5cs.txt")));
  }
  EXPECT_NE(RunWith({"--seal", base.Join("merged")}).err.find("(the name TZ480.PFU makes the folder one)"),
            std::string::npos);
}

// Refused names and targets are 64 or 65; 74 is for output that was lost.
TEST(RunImageAuditor, SealStatusesForRefusedNamesAndTargets) {
  TempDir base;
  const std::string folder = Release(base, "r");
  std::filesystem::remove(base.Join("r/md5cs.txt"));
  base.MakeDir("r/md5cs.txt");
  // A folder under the manifest's name is refused even with --force. A --name 309 bytes long is a
  // usage error, not a refusal. A --name that disagrees with the manifest named as the argument is
  // refused.
  EXPECT_EQ(RunWith({"--seal", "--force", folder}).status, kExitRefused) << "a folder under the manifest's name";
  EXPECT_EQ(RunWith({"--seal", "--name", "md5cs" + std::string(300, 'x') + ".txt", folder}).status, kExitUsage);
  EXPECT_EQ(RunWith({"--seal", "--name", "md5cs_a.txt", platform::JoinPath(folder, "md5cs_b.txt")}).status,
            kExitRefused);
}

// The same folder named twice is sealed once, whatever the jobs.
TEST(RunImageAuditor, AFolderNamedTwiceIsSealedOnce) {
  // Each job count gets a fresh folder, since the first pass seals it. The folder and folder/.
  // name the same directory, so the seal happens once with a note, and stdout equals a plain
  // verify of one folder.
  for (const char* jobs : {"-j1", "-j2"}) {
    SCOPED_TRACE(jobs);
    TempDir base;
    const std::string folder = Release(base, "r");
    std::filesystem::remove(base.Join("r/md5cs.txt"));
    const Outcome run = RunWith({jobs, "--seal", folder, platform::JoinPath(folder, ".")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("names this folder again: it is sealed once"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, RunWith({folder}).out) << "one report, no \"Folder:\" header";
  }
}

// While another seal holds the folder, a seal is refused and writes nothing.
TEST(RunImageAuditor, ASealOfAFolderBeingSealedIsRefused) {
  TempDir base;
  const std::string folder = Release(base, "r");
  std::filesystem::remove(base.Join("r/md5cs.txt"));
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool release = false;
  // A second thread takes the folder lock itself. The mutex and condition variable order the
  // steps: held is set before the seal starts, and release is set only after the seal has
  // returned.
  std::thread holder([&] {
    platform::FolderLock lock;
    std::string error;
    const platform::LockResult result = lock.TryLock(folder, error);
    std::unique_lock guard(mutex);
    held = result == platform::LockResult::locked;
    changed.notify_all();
    // The lock lives until this wait ends, so it is held for the whole seal.
    changed.wait(guard, [&] { return release; });
  });
  {
    std::unique_lock guard(mutex);
    changed.wait(guard, [&] { return held; });
  }
  // md5cs_b.txt does not exist, so the only thing that can refuse this seal is the lock.
  const Outcome run = RunWith({"--seal", "--name=md5cs_b.txt", folder});
  {
    const std::lock_guard guard(mutex);
    release = true;
    changed.notify_all();
  }
  // The join comes only after release is set, otherwise the holder would never leave its wait.
  holder.join();
  EXPECT_EQ(run.status, kExitRefused);
  EXPECT_NE(run.err.find("another image-auditor is sealing it now"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(base.Join("r/md5cs_b.txt")));
}

// The hex SHA-256 of bytes, the form each SHA256SUMS line starts with.
std::string Sha256Of(std::string_view bytes) { return crypto::Sha256Hex(crypto::Sha256::Of(bytes)); }

// A seal writes SHA256SUMS beside the manifest; a run then checks each file's
// SHA-256 in the same read, and a changed image with a rewritten manifest fails
// as only the strong digest can tell.
TEST(RunImageAuditor, SealWritesSha256sumsAndARunChecksIt) {
  TempDir base;
  const std::string folder = Release(base, "r");
  std::filesystem::remove(base.Join("r/md5cs.txt"));
  const Outcome sealed = RunWith({"--seal", "--json", folder});
  ASSERT_EQ(sealed.status, 0) << sealed.err;
  // SHA256SUMS lists each image in the manifest's order, as digest, two spaces, then name, with LF
  // line ends.
  EXPECT_EQ(base.Read("r/SHA256SUMS"), Sha256Of("kernel") + "  NK.out\n" + Sha256Of("eboot") + "  EB.out\n" +
                                           Sha256Of("sboot") + "  SB.out\n" + Sha256Of("updater") +
                                           "  FirmLoader.exe\n");
  // The seal's own JSON already carries a per-slot sha256 verdict, and a missing signature because
  // no key was given.
  EXPECT_NE(sealed.out.find("\"verdict\":\"matches\",\"sha256\":\"matches\"}"), std::string::npos) << sealed.out;
  EXPECT_NE(sealed.out.find("\"signature\":{\"status\":\"missing\",\"key\":null}}\n"), std::string::npos);

  // The kernel changed and the manifest rewritten to match it: the MD5s agree, SHA256SUMS does not.
  base.Write("r/NK.out", "another kernel");
  base.Write("r/md5cs.txt", "Kernel : " + Md5Of("another kernel") + "\r\nEBOOT : " + Md5Of("eboot") +
                                "\r\nSBOOT : " + Md5Of("sboot") + "\r\nFirmLoader : " + Md5Of("updater") + "\r\n");
  // The MD5 result stays success, so ExitStatus turns it into kExitListDiffers. Each output form
  // prints the reason on stderr.
  const std::string reason = "NK.out: its SHA-256 differs from the one SHA256SUMS lists";
  for (const char* form : {"--no-progress", "--quiet", "--json"}) {
    SCOPED_TRACE(form);
    const Outcome run = RunWith({form, folder});
    EXPECT_EQ(run.status, kExitListDiffers);
    EXPECT_NE(run.err.find("image-auditor: " + reason + "\n"), std::string::npos) << run.err;
  }
  const Outcome json = RunWith({"--json", folder});
  // The result and its message stay those of success. The kernel slot's MD5 verdict matches while
  // its sha256 differs, and the reason joins the notes.
  EXPECT_NE(json.out.find("\"result\":0,\"message\":\"SUCCES!!!\""), std::string::npos) << "the result stays";
  EXPECT_NE(json.out.find("\"slot\":\"kernel\""), std::string::npos);
  EXPECT_NE(json.out.find("\"verdict\":\"matches\",\"sha256\":\"differs\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"" + reason + "\"]"), std::string::npos) << "the reason among the notes";
  // The IPL slot, which is not compared in this mode, has no file, empty digests and a null
  // sha256.
  EXPECT_NE(json.out.find("\"slot\":\"ipl\",\"label\":\"IPL :\",\"file\":null,\"computed\":\"\","
                          "\"expected\":\"\",\"verdict\":\"not compared\",\"sha256\":null}"),
            std::string::npos);
  // With several folders the summary names the reason.
  const Outcome several = RunWith({"--quiet", folder, Release(base, "good")});
  EXPECT_EQ(LastLine(several.err), "image-auditor: 1 verified, 1 failed: " + folder + " (" + reason + ")");
  // An MD5 result that fails stays the status.
  base.Write("r/EB.out", "another eboot");
  EXPECT_EQ(RunWith({folder}).status, 9);
  // Without SHA256SUMS, the output is what it always was.
  const Outcome withList = RunWith({"--json", base.Join("good")});
  // Release wrote no SHA256SUMS into good, so the JSON has neither a sha256 nor a signature
  // member.
  EXPECT_EQ(withList.out.find("sha256"), std::string::npos);
  EXPECT_EQ(withList.out.find("signature"), std::string::npos);
}

// What stands in the way of SHA256SUMS and its signature refuses the seal, with the other reasons.
TEST(RunImageAuditor, SealRefusesAListItMayNotReplaceOrASignatureItWouldOrphan) {
  struct Case {
    const char* what;
    std::vector<std::string> made;  // "NAME" a file, "NAME/" a folder
    std::vector<std::string> args;
    std::string error;
  };
  // Each case leaves one thing in the way: a list without --force, a signature without --force, a
  // signature with --force but no key to sign the new list again, or a folder under the list's
  // name.
  const std::vector<Case> cases = {
      {"a list there", {"SHA256SUMS"}, {}, "SHA256SUMS exists already (--force replaces it)"},
      {"a signature there",
       {"SHA256SUMS.sig"},
       {},
       "SHA256SUMS.sig exists already (--force with --sign KEY replaces it)"},
      {"a signature there, forced without a key",
       {"SHA256SUMS", "SHA256SUMS.sig"},
       {"--force"},
       "SHA256SUMS.sig would no longer sign the new SHA256SUMS: give --sign KEY to sign it again, or remove it"},
      {"a folder under the list's name", {"SHA256SUMS/"}, {"--force"}, "SHA256SUMS cannot be replaced: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir base;
    const std::string folder = Release(base, "r");
    std::filesystem::remove(base.Join("r/md5cs.txt"));
    for (const std::string& name : c.made) {
      if (name.back() == '/') {
        base.MakeDir("r/" + name.substr(0, name.size() - 1));
      } else {
        // Files get the content "old"; only their presence matters.
        base.Write("r/" + name, "old");
      }
    }
    std::vector<std::string> args = {"--seal"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(folder);
    const Outcome run = RunWith(args);
    EXPECT_EQ(run.status, kExitRefused);
    EXPECT_NE(run.err.find("image-auditor: cannot seal the folder: " + c.error), std::string::npos) << run.err;
    // Every refusal leaves md5cs.txt unwritten too, so nothing is sealed in part.
    EXPECT_FALSE(std::filesystem::exists(base.Join("r/md5cs.txt"))) << "nothing written";
  }
}

// Keys are loaded before any folder is touched: one that cannot be used ends the command with 65.
TEST(RunImageAuditor, AKeyThatCannotBeUsedIsRefusedBeforeAnyFolder) {
  // The seal would succeed on this folder, so any refusal comes from the key. big.pem is 65537
  // bytes, one past the 65536-byte limit the error names.
  TempDir base;
  const std::string folder = Release(base, "r");
  std::filesystem::remove(base.Join("r/md5cs.txt"));
  const std::string text = base.Write("notakey.pem", "not a key\n");
  base.Write("big.pem", std::string(64 * 1024 + 1, 'k'));
  base.MakeDir("keys");
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"--trust", base.Join("missing.pem")}, base.Join("missing.pem") + ": cannot read the key: not found"},
      {{"--trust", base.Join("keys")}, base.Join("keys") + ": cannot read the key: a folder, not a file"},
      {{"--trust", base.Join("big.pem")}, base.Join("big.pem") + ": cannot read the key: longer than 65536 bytes"},
      {{"--trust", text}, text + ": not a key to trust: "},
      {{"--seal", "--sign", text}, text + ": not a key to sign with: "},
      {{"--seal", "--sign", base.Join("big.pem")},
       base.Join("big.pem") + ": cannot read the key: longer than 65536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::vector<std::string> args = c.args;
    args.push_back(folder);
    const Outcome run = RunWith(args);
    EXPECT_EQ(run.status, kExitRefused);
    EXPECT_EQ(run.out, "");
    // Offset 0 shows the key error is the first thing on stderr, before any folder work.
    EXPECT_EQ(run.err.find("image-auditor: " + c.error), 0u) << run.err;
    EXPECT_FALSE(std::filesystem::exists(base.Join("r/md5cs.txt")));
  }
  // --sign without --seal is a usage error, not a refused key.
  const Outcome unsealed = RunWith({"--sign", text, folder});
  EXPECT_EQ(unsealed.status, kExitUsage);
  EXPECT_NE(unsealed.err.find("option '--sign' goes with '--seal'"), std::string::npos);
}

}  // namespace
}  // namespace auditor
