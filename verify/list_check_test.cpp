/*
 * Tests CheckAgainstList and the reading of a signed list. A table runs the check with and without
 * keys over full, partial, unreadable and absent lists and several signature verdicts, comparing
 * failure, reasons and the kernel slot's verdict; a second test follows the notes. The SignedList
 * tests read SHA256SUMS and its signature from a temporary folder and from in-memory files,
 * covering oversized, folder, pipe and locked entries, and show StrongDigester recording a SHA-256
 * only for a file it read.
 */
#include "verify/list_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/files/directory_listing.h"
#include "platform/files/file_exception.h"
#include "platform/memory/memory_files.h"
#include "testing/test_support.h"
#include "verify/strong_digester.h"

namespace auditor {

namespace {

using crypto::SignatureStatus;
using crypto::SignatureVerdict;

// Digest texts of 64 repeated characters, distinct so that a list can hold one while the run has
// another.
const std::string kNk(64, '1');
const std::string kEb(64, '2');
const std::string kOther(64, '9');

// A folder of two images whose run digested NK.out and EB.out with these SHA-256s.
struct Digested {
  RunOutcome outcome;
  std::vector<Sha256Entry> files;
  // Only the kernel and eboot slots get files, so the sboot slot must come out with no verdict.
  Digested(const std::string& nk, const std::string& eb) {
    outcome.files[SlotIndex(ImageSlot::Kernel)] = "NK.out";
    outcome.files[SlotIndex(ImageSlot::Eboot)] = "EB.out";
    files = {{"NK.out", nk}, {"EB.out", eb}};
  }
};

// A list marked present and read, parsed from text; the signature fields keep their defaults.
SignedList ListOf(const std::string& text) {
  SignedList list;
  list.listPresent = list.listRead = true;
  list.list = Sha256List::Parse(text);
  return list;
}

// kValid carries the key text that the valid-signature note quotes; kInvalid and kMissing carry
// reason texts that become check reasons when keys are given.
const SignatureVerdict kValid{SignatureStatus::kValid, "f00d", ""};
const SignatureVerdict kNotChecked{};
const SignatureVerdict kInvalid{SignatureStatus::kInvalid, "", "SHA256SUMS.sig: not made by a trusted key"};
const SignatureVerdict kMissing{SignatureStatus::kMissing, "", "the folder has no SHA256SUMS.sig"};

struct CheckCase {
  const char* what;
  SignedList list;
  SignatureVerdict signature;
  bool trusted;
  Digested run;
  ListFailure failure;
  std::vector<std::string> reasons;
  std::optional<ListedDigest> kernel;  // the kernel slot's verdict
};

TEST(ListCheck, FailsOnADifferingDigestAndWithKeysOnAnythingShortOfASignedFullList) {
  const std::string full = kNk + "  NK.out\n" + kEb + "  EB.out\n";
  // Present but unread, with the error text that the check joins into its reason or note.
  SignedList unreadable;
  unreadable.listPresent = true;
  unreadable.listError = "not a regular file";
  // Without keys only a differing digest fails, and an unlisted file or an unread list passes;
  // with keys the same differing digest gives kUntrusted instead, and the no-list cases expect the
  // missing-list reason before the signature's, the order in which the check adds them.
  const std::vector<CheckCase> cases = {
      {"all listed alike",
       ListOf(full),
       kNotChecked,
       false,
       {kNk, kEb},
       ListFailure::kNone,
       {},
       ListedDigest::kMatches},
      {"kernel differs",
       ListOf(full),
       kNotChecked,
       false,
       {kOther, kEb},
       ListFailure::kDiffers,
       {"NK.out: its SHA-256 differs from the one SHA256SUMS lists"},
       ListedDigest::kDiffers},
      {"kernel not listed, no keys",
       ListOf(kEb + "  EB.out\n"),
       kNotChecked,
       false,
       {kNk, kEb},
       ListFailure::kNone,
       {},
       ListedDigest::kNotListed},
      {"list unreadable, no keys",
       unreadable,
       kNotChecked,
       false,
       {kNk, kEb},
       ListFailure::kNone,
       {},
       ListedDigest::kNotListed},
      {"signed full list", ListOf(full), kValid, true, {kNk, kEb}, ListFailure::kNone, {}, ListedDigest::kMatches},
      {"signed, kernel differs",
       ListOf(full),
       kValid,
       true,
       {kOther, kEb},
       ListFailure::kUntrusted,
       {"NK.out: its SHA-256 differs from the one SHA256SUMS lists"},
       ListedDigest::kDiffers},
      {"signed, kernel not listed",
       ListOf(kEb + "  EB.out\n"),
       kValid,
       true,
       {kNk, kEb},
       ListFailure::kUntrusted,
       {"NK.out is not listed in SHA256SUMS"},
       ListedDigest::kNotListed},
      {"signature by another key",
       ListOf(full),
       kInvalid,
       true,
       {kNk, kEb},
       ListFailure::kUntrusted,
       {"SHA256SUMS.sig: not made by a trusted key"},
       ListedDigest::kMatches},
      {"no signature",
       ListOf(full),
       kMissing,
       true,
       {kNk, kEb},
       ListFailure::kUntrusted,
       {"the folder has no SHA256SUMS.sig"},
       ListedDigest::kMatches},
      {"no list",
       SignedList{},
       kMissing,
       true,
       {kNk, kEb},
       ListFailure::kUntrusted,
       {"the folder has no SHA256SUMS", "the folder has no SHA256SUMS.sig"},
       ListedDigest::kNotListed},
      {"list unreadable, with keys",
       unreadable,
       kMissing,
       true,
       {kNk, kEb},
       ListFailure::kUntrusted,
       {"SHA256SUMS cannot be read: not a regular file", "the folder has no SHA256SUMS.sig"},
       ListedDigest::kNotListed},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ListCheck check = CheckAgainstList(c.list, c.signature, c.trusted, c.run.outcome, c.run.files);
    EXPECT_EQ(check.failure, c.failure);
    EXPECT_EQ(check.reasons, c.reasons);
    // An absent or unread list still gives the kernel kNotListed because its slot has a file,
    // while the sboot slot has none.
    EXPECT_EQ(check.slots[SlotIndex(ImageSlot::Kernel)], c.kernel);
    EXPECT_FALSE(check.slots[SlotIndex(ImageSlot::Sboot)].has_value());  // no file: no verdict
  }
}

TEST(ListCheck, NotesSayWhatTheListAndSignatureSayWithoutFailing) {
  Digested run(kNk, kEb);
  SignedList list = ListOf(kNk + "  NK.out\n");
  list.signaturePresent = true;
  // Without keys, a signature beside the list is only noted as unchecked and the unlisted EB.out
  // is a note, not a reason; no summary appears because not every file matches.
  ListCheck check = CheckAgainstList(list, kNotChecked, false, run.outcome, run.files);
  EXPECT_EQ(check.notes, (std::vector<std::string>{
                             "SHA256SUMS.sig is not checked: no key to check it with was given (--trust PUBKEY)",
                             "EB.out is not listed in SHA256SUMS"}));

  list = ListOf(kNk + "  NK.out\n" + kEb + "  EB.out\n");
  // With keys and a valid signature the notes are the signature's and the all-match summary, in
  // that order.
  check = CheckAgainstList(list, kValid, true, run.outcome, run.files);
  EXPECT_EQ(check.notes,
            (std::vector<std::string>{"SHA256SUMS.sig is valid: made by the trusted key f00d",
                                      "SHA256SUMS: the SHA-256 of every file digested matches (NK.out, EB.out)"}));

  // Malformed lines: the first few by number, then how many more.
  std::string text = kNk + "  NK.out\n" + kEb + "  EB.out\n";
  for (int i = 0; i < 13; ++i) text += "junk\n";
  check = CheckAgainstList(ListOf(text), kNotChecked, false, run.outcome, run.files);
  // One note for the missing signature, ten numbered ones, one count and the all-match summary
  // make thirteen.
  ASSERT_EQ(check.notes.size(), 1 + kMalformedLinesNoted + 2);
  EXPECT_EQ(check.notes[0], "SHA256SUMS has no signature beside it (SHA256SUMS.sig)");
  EXPECT_EQ(check.notes[1], "SHA256SUMS, line 3: the line does not begin with a digest");
  EXPECT_EQ(check.notes[kMalformedLinesNoted + 1],
            "SHA256SUMS: 3 more lines that name no file (or contradict a line before) are not noted");
  EXPECT_EQ(check.notes.back(), "SHA256SUMS: the SHA-256 of every file digested matches (NK.out, EB.out)");
}

TEST(SignedList, ReadsBothFilesAndRefusesWhatIsNoSmallRegularFile) {
  testing_support::TempDir dir;
  // An empty folder has neither file.
  EXPECT_FALSE(ReadSignedList(dir.path()).Present());

  dir.Write("SHA256SUMS", kNk + "  NK.out\n");
  dir.Write("SHA256SUMS.sig", std::string(256, 's'));
  SignedList read = ReadSignedList(dir.path());
  EXPECT_TRUE(read.listRead && read.signatureRead);
  EXPECT_EQ(read.list.Entries().size(), 1u);
  // listDigest is the SHA-256 of the list's bytes as read.
  EXPECT_EQ(read.listDigest, crypto::Sha256::Of(kNk + "  NK.out\n"));
  EXPECT_EQ(read.signature.size(), 256u);
  // Without keys the signature is not checked, whatever it holds.
  EXPECT_EQ(JudgeSignature(read, crypto::TrustedKeys{}).status, SignatureStatus::kNotChecked);

  // Both files over their size limits are present but unread, each error naming its limit.
  dir.Write("SHA256SUMS.sig", std::string(crypto::kMaximumSignatureBytes + 1, 's'));
  dir.Write("SHA256SUMS", std::string(Sha256List::kMaxBytes + 1, '#'));
  read = ReadSignedList(dir.path());
  EXPECT_TRUE(read.listPresent && read.signaturePresent);
  EXPECT_FALSE(read.listRead || read.signatureRead);
  EXPECT_EQ(read.listError, "longer than 1048576 bytes");
  EXPECT_EQ(read.signatureError, "longer than 2048 bytes");

  std::filesystem::remove(dir.Join("SHA256SUMS"));
  std::filesystem::remove(dir.Join("SHA256SUMS.sig"));
  // A folder in place of the list and, off Windows, a named pipe in place of the signature are
  // both refused by their kind.
  dir.MakeDir("SHA256SUMS");
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(dir.Join("SHA256SUMS.sig").c_str(), 0600), 0);  // read, it would wait for a writer
#endif
  read = ReadSignedList(dir.path());
  EXPECT_TRUE(read.listPresent);
  EXPECT_EQ(read.listError, "a folder, not a file");
#ifndef _WIN32
  EXPECT_TRUE(read.signaturePresent);
  EXPECT_EQ(read.signatureError, "not a regular file");
#endif
}

// The list, its signature and the files digested come from the files given, not the host's.
TEST(SignedList, ReadsTheListAndDigestsThroughTheFilesGiven) {
  // The folder exists only in memory, so anything read must come through files.
  platform::MemoryFiles files;
  const std::string folder = platform::JoinPath("memory", "release");
  ASSERT_TRUE(files.AddFolder(folder));
  EXPECT_FALSE(ReadSignedList(folder, files).Present());

  const std::string sums = kNk + "  NK.out\n";
  ASSERT_TRUE(files.Add(folder, "SHA256SUMS", platform::MemoryEntryKind::regular, sums));
  // An entry held for writing counts as present but is not read.
  ASSERT_TRUE(files.Add(folder, "SHA256SUMS.sig", platform::MemoryEntryKind::heldForWriting, "sig"));
  const SignedList read = ReadSignedList(folder, files);
  EXPECT_TRUE(read.listRead);
  EXPECT_EQ(read.listDigest, crypto::Sha256::Of(sums));
  ASSERT_EQ(read.list.Entries().size(), 1u);
  EXPECT_EQ(read.list.Entries()[0].name, "NK.out");
  EXPECT_TRUE(read.signaturePresent);
  EXPECT_FALSE(read.signatureRead);
  EXPECT_EQ(read.signatureError, "held open for writing by another program");

  ASSERT_TRUE(files.Add(folder, "NK.out", platform::MemoryEntryKind::regular, "abc"));
  ASSERT_TRUE(files.Add(folder, "EB.out", platform::MemoryEntryKind::unreadable, "abc"));
  // Digest returns the MD5 text and adds the file's name and SHA-256 to Digested.
  StrongDigester digester(files);
  EXPECT_EQ(digester.Digest(platform::JoinPath(folder, "NK.out"), "NK.out", nullptr),
            "900150983cd24fb0d6963f7d28e17f72");
  ASSERT_EQ(digester.Digested().size(), 1u);
  EXPECT_EQ(digester.Digested()[0].digest, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // An unreadable entry throws, and Digested gains nothing from it.
  EXPECT_THROW(digester.Digest(platform::JoinPath(folder, "EB.out"), "EB.out", nullptr), platform::CFileException);
  EXPECT_EQ(digester.Digested().size(), 1u);
}

}  // namespace

}  // namespace auditor
