// Arbitrary key files through the key loaders: the input as PEM text, or as DER
// armored here under each key label (so the fuzzer reaches the platform's decoder
// without first finding base64). A refusal has a reason of printable ASCII; a
// loaded key has a size in range, a fingerprint of 64 hexadecimal digits, refuses
// signatures of another length and a signature of zeros, and a private key signs
// what its public half verifies.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/key_block.h"
#include "platform/crypto/private_key.h"
#include "platform/crypto/public_key.h"
#include "tests/fuzz/fuzz_support.h"

namespace crypto {
namespace {

constexpr std::array<std::string_view, 5> kLabels = {"PUBLIC KEY", "RSA PUBLIC KEY", "PRIVATE KEY", "RSA PRIVATE KEY",
                                                     "CERTIFICATE"};

template <typename Key>
void CheckRefusal(const KeyLoad<Key>& load) {
  FUZZ_CHECK(!load.key);
  FUZZ_CHECK(!load.reason.empty());
  FUZZ_CHECK(std::all_of(load.reason.begin(), load.reason.end(), [](char c) { return c >= 0x20 && c < 0x7F; }));
}

void CheckPublicKey(const PublicKey& key) {
  FUZZ_CHECK(key.Bits() >= kMinimumRsaBits && key.Bits() <= kMaximumRsaBits);
  FUZZ_CHECK(key.SignatureBytes() == static_cast<std::size_t>(key.Bits() + 7) / 8);
  const std::string& fingerprint = key.Fingerprint();
  FUZZ_CHECK(fingerprint.size() == 64);
  FUZZ_CHECK(std::all_of(fingerprint.begin(), fingerprint.end(),
                         [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
  const Sha256Digest digest = Sha256::Of(std::string_view("fuzz"));
  const std::vector<std::uint8_t> zeros(key.SignatureBytes() + 1, 0);
  FUZZ_CHECK(key.Verify(digest, std::span(zeros).first(key.SignatureBytes())) == SignatureCheck::kInvalid);
  FUZZ_CHECK(key.Verify(digest, zeros) == SignatureCheck::kWrongLength);
  FUZZ_CHECK(key.Verify(digest, std::span(zeros).first(key.SignatureBytes() - 1)) == SignatureCheck::kWrongLength);
}

void Load(std::string_view pem) {
  const KeyLoad<PublicKey> public_key = PublicKey::FromPem(pem);
  if (public_key.status == KeyStatus::kLoaded) {
    FUZZ_CHECK(public_key.key && public_key.reason.empty());
    CheckPublicKey(*public_key.key);
  } else {
    CheckRefusal(public_key);
  }
  const KeyLoad<PrivateKey> private_key = PrivateKey::FromPem(pem);
  if (private_key.status == KeyStatus::kLoaded) {
    FUZZ_CHECK(private_key.key && private_key.reason.empty());
    CheckPublicKey(private_key.key->Public());
    const Sha256Digest digest = Sha256::Of(std::string_view("fuzz"));
    FUZZ_CHECK(private_key.key->Public().Verify(digest, private_key.key->Sign(digest)) == SignatureCheck::kValid);
  } else {
    CheckRefusal(private_key);
  }
}

// One input through the code under test.
int FuzzOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the form: the bytes as text, or as DER under one of the labels.
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  const std::size_t form = data[0] % (kLabels.size() + 1);
  if (form == kLabels.size()) {
    Load(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
  } else {
    Load(WritePem(kLabels[form], rest));
  }
  return 0;
}

}  // namespace
}  // namespace crypto

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return crypto::FuzzOneInput(data, size);
}
