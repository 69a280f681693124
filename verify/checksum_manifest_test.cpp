/*
 * Tests ChecksumManifest: which file names count as manifests, how ExpectedFor cuts a 32-character
 * digest before the CR following a label, the kMaxBytes limit and the zero-byte cut, and why Load
 * fails. Most tests load text through an in-memory file source via LoadText, so each also checks a
 * successful Load; the last test reads from the host's file system with the default source.
 */
#include "verify/checksum_manifest.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/files/directory_listing.h"
#include "platform/memory/memory_files.h"
#include "testing/test_support.h"

namespace auditor {

namespace {

using testing_support::TempDir;

// Four distinct digests, so a wrong cut shows which entry it came from.
const std::string kNk = "0123456789abcdef0123456789abcdef";
const std::string kEb = "fedcba9876543210fedcba9876543210";
const std::string kFl = "11112222333344445555666677778888";
const std::string kDl = "aaaabbbbccccddddeeeeffff00001111";

TEST(ManifestName, LowerCasePrefixAndEndingOnly) {
  struct Case {
    const char* name;
    bool manifest;
  };
  // Only the exact lower-case prefix and ending matter, so "md5cstxt" and "md5csXtxt" count, while
  // "md5cs" lacks the ending and "xmd5cs.txt" the prefix.
  const Case cases[] = {
      {"md5cs.txt", true},
      {"md5cs_TZ480 v1.8.txt", true},
      {"md5cstxt", true},
      {"md5csXtxt", true},
      {"MD5CS.TXT", false},
      {"md5cs.TXT", false},
      {"Md5cs.txt", false},
      {"md5cs.Txt", false},
      {"md5c.txt", false},
      {"md5cs", false},
      {"md5cs.txt.bak", false},
      {"xmd5cs.txt", false},
      {"", false},
      {".", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChecksumManifest::IsManifestName(c.name), c.manifest) << c.name;
  }
}

// The folder the manifests are loaded from, held in memory.
const std::string kDir = "release";

// The manifest loaded from a file holding text.
ChecksumManifest LoadText(const std::string& text) {
  // A fresh in-memory source per call, so no case sees another's files.
  platform::MemoryFiles files;
  EXPECT_TRUE(files.AddFolder(kDir));
  EXPECT_TRUE(files.Add(kDir, "md5cs.txt", platform::MemoryEntryKind::regular, text));
  ChecksumManifest manifest;
  EXPECT_TRUE(manifest.Load(platform::JoinPath(kDir, "md5cs.txt"), files));
  EXPECT_EQ(manifest.LoadError(), "");
  return manifest;
}

TEST(ManifestTest, ExpectedTextsByLabel) {
  const std::string wellFormed =
      "TZ480 release\r\nKernel : " + kNk + "\r\nEBOOT :   " + kEb + "\r\nFirmLoader : " + kFl + "\r\n";
  // What ExpectedFor falls back to when the label or its CR is missing or the CR is too early.
  const std::string first32 = wellFormed.substr(0, 32);
  struct Case {
    const char* what;
    std::string text;
    std::string label;
    std::string expected;
  };
  // Traces: "FirmLoader :" is first found inside "DLFirmLoader : ", and the first CR after it ends
  // that entry, giving kDl. With LF only, the first CR follows EBOOT's digest, giving kEb. A CR at
  // 11 or at 22 is below 32, so the cut starts at 0 and returns up to 32 characters, the whole
  // 24-character text in the last case.
  const Case cases[] = {
      {"well-formed entry", wellFormed, "Kernel :", kNk},
      {"anything between label and digest", wellFormed, "EBOOT :", kEb},
      {"missing label: the first 32 characters", wellFormed, "SBOOT :", first32},
      {"label is case-sensitive", wellFormed, "KERNEL :", first32},
      {"label with exact spacing only", wellFormed, "Kernel:", first32},
      {"FirmLoader inside an earlier DLFirmLoader entry", "DLFirmLoader : " + kDl + "\r\nFirmLoader : " + kFl + "\r\n",
       "FirmLoader :", kDl},
      {"DLFirmLoader label", "FirmLoader : " + kFl + "\r\nDLFirmLoader : " + kDl + "\r\n", "DLFirmLoader :", kDl},
      {"upper-case digest stays as written", "Kernel : 0123456789ABCDEF0123456789ABCDEF\r\n",
       "Kernel :", "0123456789ABCDEF0123456789ABCDEF"},
      {"last line without CR", "EBOOT : " + kEb + "\r\nKernel : " + kNk, "Kernel :", ("EBOOT : " + kEb).substr(0, 32)},
      {"LF alone ends no line", "Kernel : " + kNk + "\nEBOOT : " + kEb + "\r\n", "Kernel :", kEb},
      {"CR closer than 32 to the start", "Kernel : 12\r\nmore text follows here, long enough",
       "Kernel :", "Kernel : 12\r\nmore text follows h"},
      {"short text: the whole text", "short", "Kernel :", "short"},
      {"empty manifest", "", "Kernel :", ""},
      {"short digest before CR", "0123456789Kernel : abc\r\n", "Kernel :", "0123456789Kernel : abc\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LoadText(c.text).ExpectedFor(c.label), c.expected);
  }
}

TEST(ManifestTest, OnlyTheFirst2080BytesUpToAZeroByteCount) {
  const std::string head = "Kernel : " + kNk + "\r\n";
  // An entry entirely beyond the limit, and one whose CR falls just beyond it.
  std::string text = head + std::string(ChecksumManifest::kMaxBytes - head.size() - 20, 'x');
  text += "EBOOT : " + kEb.substr(0, 12);  // the 20 bytes up to the limit
  ASSERT_EQ(text.size(), ChecksumManifest::kMaxBytes);
  // Past the limit: EBOOT's last 20 digest characters, its CR, and the whole SBOOT entry.
  text += kEb.substr(12) + "\r\nSBOOT : " + kNk + "\r\n";
  const ChecksumManifest manifest = LoadText(text);
  EXPECT_EQ(manifest.text().size(), ChecksumManifest::kMaxBytes);
  EXPECT_EQ(manifest.ExpectedFor("Kernel :"), kNk);
  // EBOOT's label survives the cut but its CR does not, so the fallback applies.
  EXPECT_EQ(manifest.ExpectedFor("EBOOT :"), head.substr(0, 32));
  EXPECT_EQ(manifest.ExpectedFor("SBOOT :"), head.substr(0, 32));
  EXPECT_FALSE(manifest.Contains("SBOOT :"));

  // The zero byte ends the text even though more bytes follow it in the file.
  const ChecksumManifest cut = LoadText(head + std::string(1, '\0') + "EBOOT : " + kEb + "\r\n");
  EXPECT_EQ(cut.text(), head);
  EXPECT_FALSE(cut.Contains("EBOOT :"));
}

TEST(ManifestTest, ContainsIsAPlainSubstringSearch) {
  // "MERGED:" has no space, so the label "MERGED :" is absent, while "FirmLoader :" matches inside
  // "DLFirmLoader :".
  const ChecksumManifest manifest = LoadText("DLFirmLoader : " + kDl + "\r\nMERGED:" + kNk + "\r\n");
  EXPECT_TRUE(manifest.Contains("DLFirmLoader :"));
  EXPECT_TRUE(manifest.Contains("FirmLoader :"));
  EXPECT_FALSE(manifest.Contains("MERGED :"));
}

TEST(ManifestTest, BytesInMemoryGiveTheTextTheFileGives) {
  const std::string entry = "Kernel : " + kNk + "\r\n";
  const std::string filler(ChecksumManifest::kMaxBytes - entry.size(), 'x');
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
  };
  // The limit is applied before the zero-byte search, so a zero byte at offset 2080 or later
  // changes nothing.
  const Case cases[] = {
      {"whole manifest", entry, entry},
      {"empty", "", ""},
      {"cut at the first zero byte", entry + '\0' + "EBOOT : " + kEb + "\r\n", entry},
      {"zero byte first", std::string(1, '\0') + entry, ""},
      {"exactly the limit", entry + filler, entry + filler},
      {"cut at the limit", entry + filler + "EBOOT : " + kEb + "\r\n", entry + filler},
      {"zero byte beyond the limit", entry + filler + '\0' + "y", entry + filler},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChecksumManifest fromMemory;
    fromMemory.LoadBytes(c.bytes);
    // The same bytes through Load, to show both paths give equal text and equal digests.
    const ChecksumManifest fromFile = LoadText(c.bytes);
    EXPECT_EQ(fromMemory.text(), c.text);
    EXPECT_EQ(fromFile.text(), c.text);
    EXPECT_EQ(fromMemory.ExpectedFor("Kernel :"), fromFile.ExpectedFor("Kernel :"));
  }
}

TEST(ManifestBytes, LoadingReplacesTheEarlierText) {
  ChecksumManifest manifest;
  manifest.LoadBytes("Kernel : " + kNk + "\r\n");
  // A second LoadBytes replaces the text rather than appending to it.
  manifest.LoadBytes("EBOOT : " + kEb + "\r\n");
  EXPECT_FALSE(manifest.Contains("Kernel :"));
  EXPECT_EQ(manifest.ExpectedFor("EBOOT :"), kEb);
}

TEST(ManifestTest, LoadFailsWhenTheFileCannotBeOpenedOrReadAndSaysWhy) {
  using platform::MemoryEntryKind;
  platform::MemoryFiles files;
  ASSERT_TRUE(files.AddFolder(kDir));
  struct Case {
    const char* name;
    std::optional<MemoryEntryKind> kind;  // none: no such file
    std::string why;
  };
  // A case without a kind is never added, so Load meets a name that does not exist.
  const Case cases[] = {
      {"md5cs_missing.txt", std::nullopt, "not found"},
      {"md5cs_dir.txt", MemoryEntryKind::folder, "a folder, not a file"},
      {"md5cs_held.txt", MemoryEntryKind::heldForWriting, "held open for writing by another program"},
      {"md5cs_locked.txt", MemoryEntryKind::unreadable, "no permission to read it"},
      {"md5cs_pipe.txt", MemoryEntryKind::device, "not a regular file"},
      {"md5cs_bad.txt", MemoryEntryKind::failingRead, "a read error"},  // no bytes: the first read fails
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.kind) {
      // The failing-read entry holds no bytes, so its very first read fails.
      ASSERT_TRUE(files.Add(kDir, c.name, *c.kind, c.kind == MemoryEntryKind::failingRead ? "" : kNk));
    }
    ChecksumManifest manifest;
    // A text loaded first, so the check below proves a failed Load clears it.
    manifest.LoadBytes("Kernel : " + kNk + "\r\n");
    EXPECT_FALSE(manifest.Load(platform::JoinPath(kDir, c.name), files));
    EXPECT_EQ(manifest.LoadError(), c.why);
    EXPECT_EQ(manifest.text(), "") << "nothing of an earlier text is left";
  }
}

// On the host's files: permissions are the host's alone.
TEST(ManifestTest, ReadOnlyManifestLoads) {
  const TempDir dir;
  const std::string path = dir.Write("md5cs.txt", "Kernel : " + kNk + "\r\n");
  // Loading a read-only file shows that opening with read sharing needs no write permission.
  testing_support::MakeReadOnly(path);
  ChecksumManifest manifest;
  ASSERT_TRUE(manifest.Load(path));
  EXPECT_EQ(manifest.ExpectedFor("Kernel :"), kNk);
}

}  // namespace

}  // namespace auditor
