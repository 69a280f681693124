// `firmloader` on devices that hold trusted keys, with keys and signatures made
// by the openssl command: a correctly signed package installs; an unsigned one,
// one signed by another key and one changed after signing are refused with
// their reason, in quiet mode and in the dialog; a device whose key files hold
// no usable key refuses everything.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "testing/test_device.h"
#include "tests/firmloader/process_runner.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using updater_testing::TestDevice;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FirmloaderSignatures : public ::testing::Test {
 public:
  void SetUp() override {
    const char* dir = std::getenv("CRYPTO_FIXTURE_DIR");
    if (dir == nullptr) GTEST_SKIP() << "no key fixture (CRYPTO_FIXTURE_DIR)";
    keys_ = dir;
    device.WriteMis1();
    device.AddPackageToCard("TZ480.PFU");
  }

  // Puts the public key file of fixture key name into the device's trusted_keys/ as file.
  void Trust(const std::string& name, const std::string& file) {
    fs::create_directories(device.Join("trusted_keys"));
    fs::copy_file(keys_ / (name + ".pub.pem"), fs::path(device.Join("trusted_keys")) / file,
                  fs::copy_options::overwrite_existing);
  }

  // openssl dgst -sha256 -sign KEY -out PACKAGE.sig PACKAGE, on the card's package.
  void Sign(const std::string& key, const std::string& package = "TZ480.PFU") {
    const std::string path = device.CardFolder() + "/" + package;
    const e2e::ProcessResult r = e2e::RunProcess(
        OPENSSL_PROGRAM, {"dgst", "-sha256", "-sign", (keys_ / (key + ".pem")).string(), "-out", path + ".sig", path},
        "");
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }

  std::string Fingerprint(const std::string& key) const { return ReadAll(keys_ / (key + ".fingerprint")); }

  e2e::ProcessResult Run(const std::string& commandLine, const std::string& input = "", bool json = true) {
    std::vector<std::string> args = {"--device", device.path(), "--cmdline", commandLine};
    if (json) args.emplace_back("--json");
    return e2e::RunProcess(FIRMLOADER_PROGRAM, args, input);
  }

  TestDevice device;
  fs::path keys_;
};

TEST_F(FirmloaderSignatures, ACorrectlySignedPackageInstalls) {
  Trust("rsa2048", "release.pem");
  Sign("rsa2048");
  const e2e::ProcessResult r = Run("-q TZ480.PFU");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(device.PowerLog(), updater_testing::kRebootPowerLog);
  EXPECT_THAT(r.out, HasSubstr("\"resultBits\":[\"CHK_OK\"],\"reason\":null,\"signature\":{\"status\":\"valid\","
                               "\"key\":\"" +
                               Fingerprint("rsa2048") + "\"}}"));
  EXPECT_THAT(r.out, HasSubstr(",\"signaturesRequired\":true,\"trustedKeys\":[\"" + Fingerprint("rsa2048") +
                               "\"],\"keyNotes\":[]}"));
  EXPECT_THAT(r.err, HasSubstr("[FirmLoader] Signatures Required: 1 Trusted Key(s)\r\n"));
}

TEST_F(FirmloaderSignatures, PackagesWithoutAValidSignatureAreRefused) {
  struct Case {
    const char* what;
    void (*prepare)(FirmloaderSignatures& t);
    const char* status;
    const char* reason;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
      {"unsigned", [](FirmloaderSignatures&) {}, "missing",
       "TZ480.PFU: it is not signed: no signature file 'TZ480.PFU.sig' beside it",
       "Image file is not signed!\\nThis device installs signed images only."},
      {"signed by another key", [](FirmloaderSignatures& t) { t.Sign("other2048"); }, "invalid",
       "TZ480.PFU: the signature was not made by a trusted key over these bytes",
       "Image file signature is not valid!\\nThis device installs signed images only."},
      {"changed after signing", [](FirmloaderSignatures& t) {
         t.Sign("rsa2048");
         std::fstream file(t.device.CardFolder() + "/TZ480.PFU", std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(300);
         file.put('X'); }, "invalid",
       "TZ480.PFU: the signature was not made by a trusted key over these bytes",
       "Image file signature is not valid!\\nThis device installs signed images only."},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(device.CardFolder() + "/TZ480.PFU.sig");
    device.AddPackageToCard("TZ480.PFU");
    Trust("rsa2048", "release.pem");
    c.prepare(*this);
    const e2e::ProcessResult r = Run("-q TZ480.PFU");
    EXPECT_EQ(r.exitCode, 3) << r.out;
    EXPECT_EQ(device.PowerLog(), "");
    EXPECT_THAT(r.out, HasSubstr("\"messageBoxes\":[{\"caption\":\"FirmLoader(v.1.8.0)\",\"text\":\"" +
                                 std::string(c.message) + "\""));
    EXPECT_THAT(r.out, HasSubstr("\"resultBits\":[\"CHK_SIGNATURE\"]"));
    EXPECT_THAT(r.out, HasSubstr("\"signature\":{\"status\":\"" + std::string(c.status) + "\",\"key\":null}"));
    EXPECT_THAT(r.out, HasSubstr("\"reason\":\"nothing can be installed: " + std::string(c.reason) + "\""));

    // The dialog shows the same message as its status and offers nothing.
    const e2e::ProcessResult dialog = Run("", "close\n");
    EXPECT_EQ(dialog.exitCode, 3);
    EXPECT_THAT(dialog.out, HasSubstr("\"dialog\":{\"status\":\"" + std::string(c.message) + "\""));
    EXPECT_THAT(dialog.out, HasSubstr("\"captionOk\":false"));
    EXPECT_EQ(device.PowerLog(), "");
  }
}

// Key files the device cannot use: signatures are still required, nothing is trusted, each is named.
TEST_F(FirmloaderSignatures, UnusableKeysTrustNothingAndAreNamed) {
  Trust("rsa1024", "old.pem");
  Trust("ec", "ec.pem");
  Sign("rsa2048");
  const e2e::ProcessResult r = Run("-q TZ480.PFU");
  EXPECT_EQ(r.exitCode, 3) << r.out;
  EXPECT_EQ(device.PowerLog(), "");
  EXPECT_THAT(r.out, HasSubstr("\"signaturesRequired\":true,\"trustedKeys\":[],\"keyNotes\":[\"trusted key file "
                               "'ec.pem' is not trusted: "));
  EXPECT_THAT(r.out, HasSubstr("\"trusted key file 'old.pem' is not trusted: "));
  EXPECT_THAT(r.out, HasSubstr("none of its key files holds a usable key"));
  EXPECT_THAT(r.err, HasSubstr("Key Store: trusted key file 'old.pem' is not trusted: "));
  EXPECT_THAT(r.err, HasSubstr("[FirmLoader] Signatures Required: 0 Trusted Key(s)\r\n"));

  // A usable key beside them is trusted.
  Trust("rsa2048", "release.pem");
  EXPECT_EQ(Run("-q TZ480.PFU").exitCode, 0);
  EXPECT_EQ(device.PowerLog(), updater_testing::kRebootPowerLog);
}

// Without trusted keys a signature, good or bad, changes nothing.
TEST_F(FirmloaderSignatures, ADeviceWithoutKeysIgnoresSignatures) {
  const e2e::ProcessResult unsigned_run = Run("-q TZ480.PFU", "", false);
  fs::remove(device.Join("power.log"));
  Sign("other2048");
  const e2e::ProcessResult signed_run = Run("-q TZ480.PFU", "", false);
  EXPECT_EQ(signed_run.exitCode, 0);
  EXPECT_EQ(signed_run.out, unsigned_run.out);
  EXPECT_EQ(signed_run.err, unsigned_run.err);
}

}  // namespace
