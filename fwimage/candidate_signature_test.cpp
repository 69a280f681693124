// Signatures of FirmLoader's candidates on a device that requires them: what
// is refused and why, what the device's key files make of the policy, and that
// the bytes verified are the bytes validated. Keys come from the openssl
// command (the crypto fixture folder, CRYPTO_FIXTURE_DIR).
#include "fwimage/candidate_signature.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "fwimage/image_validation.h"
#include "fwimage/package_validation.h"
#include "fwimage/signature_policy.h"
#include "platform/crypto/private_key.h"
#include "testing/fwimage_test_support.h"

namespace firmloader {
namespace {

namespace fs = std::filesystem;
using fwtool::ImageType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A file that cannot be opened reads as an empty string, which Fixture and the skip checks rely
// on.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncates first, so writing "" leaves an existing file present but empty.
void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Signatures are byte vectors; WriteAll and the comparisons take strings.
std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A fixture file made by the openssl command; empty when there is no fixture folder.
std::string Fixture(const std::string& name) {
  // With no fixture folder every Fixture call is empty, and the tests that need keys skip instead
  // of failing.
  const char* dir = std::getenv("CRYPTO_FIXTURE_DIR");
  return dir == nullptr ? std::string() : ReadAll(fs::path(dir) / name);
}

// The empty third member means the file was read without a problem; the e-unreadable entry shows a
// store with one.
platform::TrustedKeyFile KeyFile(const std::string& name, const std::string& pem) {
  return {name, std::vector<std::uint8_t>(pem.begin(), pem.end()), ""};
}

// Each test runs on a device that requires signatures and trusts exactly one public key, whose
// private half SignatureOf uses by default.
class CandidateSignatureTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp also skips the test body.
    if (Fixture("rsa2048.pem").empty()) GTEST_SKIP() << "no key fixture (CRYPTO_FIXTURE_DIR)";
    platform::TrustedKeyStore store;
    store.required = true;
    store.files.push_back(KeyFile("release.pem", Fixture("rsa2048.pub.pem")));
    policy = PolicyOfStore(store);
    ASSERT_EQ(policy.keys.Keys().size(), 1u);
    // ctx keeps a pointer to the member policy, so a test that assigns a new policy changes what
    // ctx verifies without touching ctx.
    ctx.signatures = &policy;
  }

  // The signature of key (a private key fixture) over the bytes of file.
  static std::string SignatureOf(const fs::path& file, const std::string& key = "rsa2048.pem") {
    // Signs the SHA-256 of the whole file, the same digest the check builds from every byte read
    // through the open file.
    auto load = crypto::PrivateKey::FromPem(Fixture(key));
    EXPECT_TRUE(load.key) << load.reason;
    const std::string bytes = ReadAll(file);
    return Bytes(load.key->Sign(crypto::Sha256::Of(bytes)));
  }

 public:
  // Host path of a file whose device path is "\Storage Card\" plus name.
  fs::path Card(const std::string& name) const { return fs::path(cardDir) / name; }

 protected:
  // Always validates the same device path and writes its results into state, so tests read the
  // outcome from state.
  std::uint8_t CheckPackage(crypto::SignatureVerdict& verdict, Refusals* why = nullptr) {
    return CheckPFUImageFile(ctx, u"\\Storage Card\\TZ1.PFU", state.NewSbootInfo, state.NewEbootInfo, state.NewNkInfo,
                             state.ImagePresence, why, &verdict);
  }

  SignaturePolicy policy;
};

// Each case writes a fresh unsigned package, spoils its signature in one way, and expects the same
// refusal shape with its own reason, debug line and message.
TEST_F(CandidateSignatureTest, APackageIsTakenOnlyWithAValidSignature) {
  struct Case {
    const char* what;
    void (*prepare)(CandidateSignatureTest& t);  // after TZ1.PFU is written
    crypto::SignatureStatus status;
    const char* reason;   // part of the refusal's reason
    const char* line;     // the debug line, its source line as '#'
    const char* message;  // ErrorText
  };
  // clang-format off
  const Case cases[] = {
      {"unsigned", [](CandidateSignatureTest&) {}, crypto::SignatureStatus::kMissing,
       "no signature file 'TZ1.PFU.sig' beside it",
       "[FirmLoader] |#| Signature File '\\Storage Card\\TZ1.PFU.sig' Is Not Found!\r\n",
       "Image file is not signed!\nThis device installs signed images only."},
      {"signed by another key", [](CandidateSignatureTest& t) {
         // A well-formed signature over the right bytes, but made by a key the device does not
         // trust.
         WriteAll(t.Card("TZ1.PFU.sig"), SignatureOf(t.Card("TZ1.PFU"), "other2048.pem")); },
       crypto::SignatureStatus::kInvalid, "not made by a trusted key",
       "[FirmLoader] |#| Signature of '\\Storage Card\\TZ1.PFU' Is Not Trusted!\r\n",
       "Image file signature is not valid!\nThis device installs signed images only."},
      {"changed after signing", [](CandidateSignatureTest& t) {
         // Signs first, then flips the lowest bit of the last byte, so the digest no longer
         // matches the signature.
         WriteAll(t.Card("TZ1.PFU.sig"), SignatureOf(t.Card("TZ1.PFU")));
         std::string bytes = ReadAll(t.Card("TZ1.PFU"));
         bytes.back() ^= 1;
         WriteAll(t.Card("TZ1.PFU"), bytes); },
       crypto::SignatureStatus::kInvalid, "not made by a trusted key",
       "[FirmLoader] |#| Signature of '\\Storage Card\\TZ1.PFU' Is Not Trusted!\r\n",
       "Image file signature is not valid!\nThis device installs signed images only."},
      {"truncated signature", [](CandidateSignatureTest& t) {
         // The signature cut to 255 bytes is still verified, and the reason reports its length.
         WriteAll(t.Card("TZ1.PFU.sig"), SignatureOf(t.Card("TZ1.PFU")).substr(0, 255)); },
       crypto::SignatureStatus::kInvalid, "255 bytes long",
       "[FirmLoader] |#| Signature of '\\Storage Card\\TZ1.PFU' Is Not Trusted!\r\n",
       "Image file signature is not valid!\nThis device installs signed images only."},
      {"empty signature file", [](CandidateSignatureTest& t) { WriteAll(t.Card("TZ1.PFU.sig"), ""); },
       crypto::SignatureStatus::kInvalid, "0 bytes long",
       "[FirmLoader] |#| Signature of '\\Storage Card\\TZ1.PFU' Is Not Trusted!\r\n",
       "Image file signature is not valid!\nThis device installs signed images only."},
      {"signature file too long", [](CandidateSignatureTest& t) {
         // One byte over the maximum is refused before verification; its debug line says "Cannot
         // Be Used" rather than "Not Trusted".
         WriteAll(t.Card("TZ1.PFU.sig"), std::string(crypto::kMaximumSignatureBytes + 1, 's')); },
       crypto::SignatureStatus::kInvalid, "more than any signature",
       "[FirmLoader] |#| Signature File '\\Storage Card\\TZ1.PFU.sig' Cannot Be Used!\r\n",
       "Image file signature is not valid!\nThis device installs signed images only."},
      {"signature file is a folder", [](CandidateSignatureTest& t) { fs::create_directory(t.Card("TZ1.PFU.sig")); },
       crypto::SignatureStatus::kInvalid, "cannot be opened as a regular file",
       "[FirmLoader] |#| Signature File '\\Storage Card\\TZ1.PFU.sig' Cannot Be Used!\r\n",
       "Image file signature is not valid!\nThis device installs signed images only."},
      {"signature file is a pipe", [](CandidateSignatureTest& t) {
         // A pipe named as the signature must be refused as not a regular file, the same way a
         // folder is.
         ASSERT_EQ(::mkfifo(t.Card("TZ1.PFU.sig").c_str(), 0600), 0); },
       crypto::SignatureStatus::kInvalid, "cannot be opened as a regular file",
       "[FirmLoader] |#| Signature File '\\Storage Card\\TZ1.PFU.sig' Cannot Be Used!\r\n",
       "Image file signature is not valid!\nThis device installs signed images only."},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Resets the state, the captured lines and any signature file left by the previous case.
    SCOPED_TRACE(c.what);
    state = FirmLoaderState{};
    ClearLines();
    // remove_all, because one case leaves a folder under the signature's name.
    fs::remove_all(Card("TZ1.PFU.sig"));
    fwtool::BlockFields fields;
    // Rewriting the package each time undoes the byte flipped by the "changed after signing" case.
    WriteCard("TZ1.PFU", Package(&fields, &fields, &fields));
    c.prepare(*this);
    crypto::SignatureVerdict verdict;
    Refusals why;
    EXPECT_EQ(CheckPackage(verdict, &why), CHK_SIGNATURE);
    EXPECT_EQ(verdict.status, c.status);
    EXPECT_THAT(verdict.reason, HasSubstr(c.reason));
    EXPECT_THAT(Lines(), ElementsAre(c.line));
    EXPECT_EQ(ErrorText(), c.message);
    EXPECT_EQ(state.SignatureRefused, 1u);
    // Nothing of a refused package reaches the state.
    EXPECT_EQ(state.PackageInfoLoaded, 0u);
    EXPECT_EQ(state.ImagePresence, 0u);
    EXPECT_EQ(state.NewNkInfo.bytes, ImageInfoBlock{}.bytes);
    ASSERT_EQ(why.size(), 1u);
    EXPECT_EQ(why[0].cause, RefusalCause::signature);
    EXPECT_EQ(why[0].bits, CHK_SIGNATURE);
    EXPECT_EQ(why[0].found, verdict.reason);
    // The refusal lists the fingerprints of the trusted keys as the values it would have allowed.
    EXPECT_EQ(why[0].allowed, policy.keys.Fingerprints());
  }
}

// A valid signature must not change the validation: the header is still read and every block
// filled.
TEST_F(CandidateSignatureTest, ASignedPackageIsValidatedAsBefore) {
  const auto nk = testing::Version("11", "05", "C2");
  WriteCard("TZ1.PFU", Package(&nk, &nk, &nk));
  WriteAll(Card("TZ1.PFU.sig"), SignatureOf(Card("TZ1.PFU")));
  crypto::SignatureVerdict verdict;
  EXPECT_EQ(CheckPackage(verdict), CHK_OK);
  EXPECT_EQ(verdict.status, crypto::SignatureStatus::kValid);
  // The verdict names the trusted key by the fingerprint that the fixture folder holds.
  EXPECT_EQ(verdict.key, Fixture("rsa2048.fingerprint"));
  EXPECT_EQ(state.PackageInfoLoaded, 1u);  // the header was read from the file's start again
  EXPECT_EQ(state.ImagePresence, 15u);
  EXPECT_EQ(state.NewNkInfo.bytes, fwtool::BuildBlock(nk).bytes);
  EXPECT_THAT(Lines(), ElementsAre("[FirmLoader] Signature of '\\Storage Card\\TZ1.PFU' Is Verified.(key=" +
                                   Fixture("rsa2048.fingerprint") + ")\r\n"));
  EXPECT_EQ(ErrorText(), "");

  // A signed package is still validated: a wrong magic text is refused as before.
  fwtool::BlockFields foreign;
  foreign.magic = "NOT_OURS";
  WriteCard("TZ1.PFU", Package(&foreign, &foreign, &foreign));
  WriteAll(Card("TZ1.PFU.sig"), SignatureOf(Card("TZ1.PFU")));
  EXPECT_EQ(CheckPackage(verdict), CHK_FOREIGN);
  EXPECT_EQ(verdict.status, crypto::SignatureStatus::kValid);
}

// An image candidate is checked like a package: while unsigned, newInfo stays all zero because its
// block is never read.
TEST_F(CandidateSignatureTest, AnImageFileIsRefusedBeforeItsBlockIsRead) {
  const auto old = testing::Version("10", "01", "A1");
  WriteCard("NK.BIN", Image(ImageType::nk, old));
  ImageInfoBlock newInfo;
  crypto::SignatureVerdict verdict;
  EXPECT_EQ(CheckImageFile(ctx, ImageKind::flashImage, u"\\Storage Card\\NK.BIN", newInfo, state.CurrentImageInfo,
                           nullptr, &verdict),
            CHK_SIGNATURE);
  EXPECT_EQ(verdict.status, crypto::SignatureStatus::kMissing);
  EXPECT_EQ(newInfo.bytes, ImageInfoBlock{}.bytes);

  // With a matching signature the same file passes and newInfo holds its block.
  WriteAll(Card("NK.BIN.sig"), SignatureOf(Card("NK.BIN")));
  EXPECT_EQ(CheckImageFile(ctx, ImageKind::flashImage, u"\\Storage Card\\NK.BIN", newInfo, state.CurrentImageInfo,
                           nullptr, &verdict),
            CHK_OK);
  EXPECT_EQ(verdict.status, crypto::SignatureStatus::kValid);
  EXPECT_EQ(newInfo.bytes, fwtool::BuildBlock(old).bytes);
}

// A file system that puts other bytes under the candidate's name once it has been opened, as
// someone swapping the file between the signature check and the validation would.
class SwappingFileSystem : public platform::DeviceFileSystem {
 public:
  // Wraps a real file system, and renames replacement over target right after a package is opened.
  SwappingFileSystem(platform::DeviceFileSystem& inner, fs::path target, fs::path replacement)
      : inner_(inner), target_(std::move(target)), replacement_(std::move(replacement)) {}
  std::unique_ptr<platform::DeviceFile> Open(std::u16string_view devicePath) override {
    auto file = inner_.Open(devicePath);
    // Only paths ending in .PFU trigger the swap, so opening TZ1.PFU.sig passes through. After the
    // rename, the already-open handle still reads the signed bytes, while a reopen by name would
    // read the replacement.
    if (file && devicePath.ends_with(u".PFU")) fs::rename(replacement_, target_);
    return file;
  }
  std::unique_ptr<platform::DeviceFileSearch> FindFirst(std::u16string_view pattern) override {
    return inner_.FindFirst(pattern);
  }
  std::uint32_t LastError() const override { return inner_.LastError(); }

 private:
  platform::DeviceFileSystem& inner_;
  fs::path target_, replacement_;
};

// Passes only if signature and validation both read through the one open handle: the block must be
// the signed one, not the block of SWAP.BIN.
TEST_F(CandidateSignatureTest, TheBytesVerifiedAreTheBytesValidated) {
  const auto signedBlock = testing::Version("11", "05", "C2");
  const auto swappedBlock = testing::Version("11", "09", "Z9");
  WriteCard("SWAP.BIN", Package(&swappedBlock, &swappedBlock, &swappedBlock));
  WriteCard("TZ1.PFU", Package(&signedBlock, &signedBlock, &signedBlock));
  WriteAll(Card("TZ1.PFU.sig"), SignatureOf(Card("TZ1.PFU")));
  SwappingFileSystem swapping(files, Card("TZ1.PFU"), Card("SWAP.BIN"));
  // The same state and services as ctx, but files opened through the swapping file system.
  FirmLoaderContext swapped{state, swapping, debug, sharedArgs, nullptr, &policy};
  crypto::SignatureVerdict verdict;
  EXPECT_EQ(CheckPFUImageFile(swapped, u"\\Storage Card\\TZ1.PFU", state.NewSbootInfo, state.NewEbootInfo,
                              state.NewNkInfo, state.ImagePresence, nullptr, &verdict),
            CHK_OK);
  EXPECT_EQ(state.NewNkInfo.bytes, fwtool::BuildBlock(signedBlock).bytes);
  // Checks that the rename happened; without it, the first expectation would prove nothing.
  EXPECT_FALSE(fs::exists(Card("SWAP.BIN"))) << "the swap did not take place";
}

// PolicyOfStore turns each key file it cannot use into a named note, and a required policy with no
// usable key trusts nothing.
TEST(SignaturePolicyTest, KeyFilesThatHoldNoUsableKeyAreNamedAndTrustNothing) {
  if (Fixture("rsa2048.pub.pem").empty()) GTEST_SKIP() << "no key fixture (CRYPTO_FIXTURE_DIR)";
  platform::TrustedKeyStore store;
  store.required = true;
  // The store's own problems come first in the notes, unchanged.
  store.problems.push_back("trusted_keys holds 70 key files; only the first 64 by name are read");
  store.files = {KeyFile("a-short.pem", Fixture("rsa1024.pub.pem")),
                 KeyFile("b-ec.pem", Fixture("ec.pub.pem")),
                 KeyFile("c-garbage.pem", "hello"),
                 KeyFile("d-private.pem", Fixture("rsa2048.pem")),
                 {"e-unreadable.pem", {}, "it cannot be read: not a regular file"}};
  SignaturePolicy policy = PolicyOfStore(store);
  EXPECT_TRUE(policy.required);
  EXPECT_TRUE(policy.keys.Empty());
  // Six notes: one store problem plus one for each of the five files.
  ASSERT_EQ(policy.notes.size(), 6u);
  EXPECT_EQ(policy.notes[0], store.problems[0]);
  const char* names[] = {"a-short.pem", "b-ec.pem", "c-garbage.pem", "d-private.pem", "e-unreadable.pem"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_THAT(policy.notes[i + 1], HasSubstr(std::string("trusted key file '") + names[i] + "' is not trusted: "));
  }
  // The read problem given with the unreadable file is carried into its note.
  EXPECT_THAT(policy.notes[5], HasSubstr("not a regular file"));

  // Good keys beside bad ones are trusted, each once.
  store.files.push_back(KeyFile("f-release.pem", Fixture("rsa2048.pub.pem")));
  store.files.push_back(KeyFile("g-same.pem", Fixture("rsa2048.pub.pem")));
  store.files.push_back(KeyFile("h-other.pem", Fixture("other2048.pub.pem")));
  policy = PolicyOfStore(store);
  EXPECT_EQ(policy.keys.Fingerprints(),
            (std::vector<std::string>{Fixture("rsa2048.fingerprint"), Fixture("other2048.fingerprint")}));
  // The duplicate and the good keys add no notes.
  EXPECT_EQ(policy.notes.size(), 6u);
}

// A device whose key files hold no usable key refuses every candidate, signed or not.
TEST_F(CandidateSignatureTest, NoUsableKeyRefusesEveryCandidate) {
  // Replaces the fixture's policy in place; ctx still points at it. The package's signature is
  // made by the key that SetUp trusted, but the new policy no longer holds it.
  platform::TrustedKeyStore store;
  store.required = true;
  store.files.push_back(KeyFile("bad.pem", "not a key"));
  policy = PolicyOfStore(store);
  fwtool::BlockFields fields;
  WriteCard("TZ1.PFU", Package(&fields, &fields, &fields));
  WriteAll(Card("TZ1.PFU.sig"), SignatureOf(Card("TZ1.PFU")));
  crypto::SignatureVerdict verdict;
  EXPECT_EQ(CheckPackage(verdict), CHK_SIGNATURE);
  EXPECT_EQ(verdict.status, crypto::SignatureStatus::kInvalid);
  EXPECT_THAT(verdict.reason, HasSubstr("none of its key files holds a usable key"));
}

}  // namespace
}  // namespace firmloader
