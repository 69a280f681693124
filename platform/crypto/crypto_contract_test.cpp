// The contract of the platform's cryptography against the openssl command, the
// same natively (libcrypto) and under Wine (CryptoAPI): keys, signatures and a
// message that openssl made in a fixture step (make_openssl_fixture.cmake, folder
// in CRYPTO_FIXTURE_DIR) load, verify and are refused alike; the signatures made
// here are left in ours/ for openssl to verify in a later step.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/crypto/key_block.h"
#include "platform/crypto/private_key.h"
#include "platform/crypto/public_key.h"
#include "platform/crypto/sha256.h"
#include "platform/crypto/trusted_keys.h"

namespace crypto {

namespace {

using Bytes = std::vector<std::uint8_t>;

std::filesystem::path FixturePath(const std::string& name) {
  const char* dir = std::getenv("CRYPTO_FIXTURE_DIR");
  if (dir == nullptr || *dir == '\0') {
    throw std::runtime_error("CRYPTO_FIXTURE_DIR names no folder: run this test through ctest");
  }
  return std::filesystem::path(dir) / name;
}

std::string ReadText(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the fixture's " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes ReadBytes(const std::string& name) {
  const std::string text = ReadText(name);
  return {text.begin(), text.end()};
}

void WriteBytes(const std::string& name, const Bytes& bytes) {
  std::ofstream out(FixturePath(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write the fixture's " + name);
}

Sha256Digest MessageDigest() { return Sha256::Of(ReadBytes("message.bin")); }

// DER and PEM written here, for keys openssl would not write.
struct Element {
  std::uint8_t tag;
  Bytes content;
};

Bytes Encode(std::uint8_t tag, const Bytes& content) {
  Bytes der = {tag};
  if (content.size() < 0x80) {
    der.push_back(static_cast<std::uint8_t>(content.size()));
  } else {
    der.push_back(0x82);
    der.push_back(static_cast<std::uint8_t>(content.size() >> 8));
    der.push_back(static_cast<std::uint8_t>(content.size()));
  }
  der.insert(der.end(), content.begin(), content.end());
  return der;
}

Bytes Sequence(const std::vector<Element>& elements) {
  Bytes content;
  for (const Element& element : elements) {
    const Bytes der = Encode(element.tag, element.content);
    content.insert(content.end(), der.begin(), der.end());
  }
  return Encode(0x30, content);
}

// The element of der at at, which moves past it (lengths of up to two bytes, as keys of these sizes have).
Element ReadElement(const Bytes& der, std::size_t& at) {
  Element element{der.at(at), {}};
  std::size_t length = der.at(at + 1);
  at += 2;
  if (length >= 0x80) {
    const std::size_t count = length & 0x7F;
    length = 0;
    for (std::size_t i = 0; i < count; ++i) length = (length << 8) | der.at(at++);
  }
  if (at + length > der.size()) throw std::runtime_error("DER cut short");
  element.content.assign(der.begin() + static_cast<std::ptrdiff_t>(at),
                         der.begin() + static_cast<std::ptrdiff_t>(at + length));
  at += length;
  return element;
}

// The elements of the SEQUENCE der.
std::vector<Element> Elements(const Bytes& der) {
  std::size_t at = 0;
  const Bytes content = ReadElement(der, at).content;
  std::vector<Element> elements;
  at = 0;
  while (at < content.size()) elements.push_back(ReadElement(content, at));
  return elements;
}

std::string Pem(const std::string& label, const Bytes& der) { return WritePem(label, der); }

constexpr std::uint8_t kInteger = 0x02;

// A PKCS #1 public key with the 2048-bit key's modulus and exponent, changed by change.
template <typename Change>
std::string AlteredPublicKey(Change change) {
  std::vector<Element> elements = Elements(ReadBytes("rsa2048.rsapub.der"));
  change(elements);
  return Pem("RSA PUBLIC KEY", Sequence(elements));
}

// ---------------------------------------------------------------------------

TEST(Sha256Contract, DigestOfTheMessageIsTheOneOthersCompute) {
  const Bytes message = ReadBytes("message.bin");
  Sha256 chunked;
  for (std::size_t at = 0; at < message.size(); at += 1024) {
    chunked.Update(message.data() + at, std::min<std::size_t>(1024, message.size() - at));
  }
  const std::string expected = ReadText("message.sha256");
  EXPECT_EQ(Sha256Hex(chunked.Final()), expected);
  EXPECT_EQ(Sha256Hex(Sha256::Of(message)), expected);
}

TEST(PublicKeyContract, LoadsOpensslsKeysWithTheirSizeAndFingerprint) {
  const struct {
    const char* file;
    int bits;
    const char* key;  // whose fingerprint it has
  } cases[] = {
      {"rsa2048.pub.pem", 2048, "rsa2048"},       {"rsa2048.rsapub.pem", 2048, "rsa2048"},
      {"rsa3072.pub.pem", 3072, "rsa3072"},       {"rsa4096.pub.pem", 4096, "rsa4096"},
      {"rsa3primes.pub.pem", 3072, "rsa3primes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const KeyLoad<PublicKey> load = PublicKey::FromPem(ReadText(c.file));
    ASSERT_EQ(load.status, KeyStatus::kLoaded) << load.reason;
    ASSERT_TRUE(load.key);
    EXPECT_EQ(load.reason, "");
    EXPECT_EQ(load.key->Bits(), c.bits);
    EXPECT_EQ(load.key->Fingerprint(), ReadText(std::string(c.key) + ".fingerprint"));
  }
  const KeyLoad<PublicKey> from_der = PublicKey::FromDer(ReadBytes("rsa2048.pub.der"));
  ASSERT_TRUE(from_der.key) << from_der.reason;
  EXPECT_EQ(from_der.key->Fingerprint(), ReadText("rsa2048.fingerprint"));
}

struct RefusalCase {
  std::string name;
  std::string pem;
  KeyStatus status;
  std::string reason;  // a part of the reason
};

void ExpectPublicRefusals(const std::vector<RefusalCase>& cases) {
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyLoad<PublicKey> load = PublicKey::FromPem(c.pem);
    EXPECT_EQ(load.status, c.status) << KeyStatusName(load.status) << ": " << load.reason;
    EXPECT_FALSE(load.key);
    EXPECT_NE(load.reason.find(c.reason), std::string::npos) << load.reason;
  }
}

TEST(PublicKeyContract, RefusesOpensslsKeysThatAreNoUsableRsaPublicKey) {
  const std::string pub = ReadText("rsa2048.pub.pem");
  ExpectPublicRefusals({
      {"1024 bits", ReadText("rsa1024.pub.pem"), KeyStatus::kTooShort, "an RSA key of 1024 bits, fewer than 2048"},
      {"2056 bits", ReadText("rsa2056.pub.pem"), KeyStatus::kUnsupported, "an odd number of bytes"},
      {"EC", ReadText("ec.pub.pem"), KeyStatus::kNotRsa, "an EC key, not an RSA key"},
      {"Ed25519", ReadText("ed25519.pub.pem"), KeyStatus::kNotRsa, "an Ed25519 key"},
      {"RSA-PSS", ReadText("rsapss.pub.pem"), KeyStatus::kNotRsa, "an RSA-PSS key"},
      {"a private key", ReadText("rsa2048.pem"), KeyStatus::kNotRsa, "a private key"},
      {"binary bytes", ReadText("message.bin"), KeyStatus::kNotPem, "no PEM key block"},
      {"a block cut short", pub.substr(0, pub.size() / 2) + "\n-----END PUBLIC KEY-----\n", KeyStatus::kDamaged, ""},
  });
}

TEST(PublicKeyContract, RefusesAlteredKeysAlikeOnEveryPlatform) {
  // Element 0 is the modulus (with its leading zero byte), element 1 the exponent.
  ExpectPublicRefusals({
      {"exponent 1", AlteredPublicKey([](std::vector<Element>& e) { e[1].content = {0x01}; }), KeyStatus::kDamaged,
       "exponent 1 is not"},
      {"an even exponent", AlteredPublicKey([](std::vector<Element>& e) {
         e[1].content = {0x01, 0x00, 0x00};
       }),
       KeyStatus::kDamaged, "exponent 65536 is not"},
      {"an exponent of 41 bits",
       AlteredPublicKey([](std::vector<Element>& e) { e[1].content = {0x01, 0x00, 0x00, 0x00, 0x00, 0x01}; }),
       KeyStatus::kUnsupported, "wider than 32 bits"},
      {"an even modulus", AlteredPublicKey([](std::vector<Element>& e) { e[0].content.back() &= 0xFE; }),
       KeyStatus::kDamaged, "modulus is even"},
      {"a third number", AlteredPublicKey([](std::vector<Element>& e) {
         e.push_back({kInteger, {0x01}});
       }),
       KeyStatus::kDamaged, "cannot be decoded"},
      {"the exponent missing", AlteredPublicKey([](std::vector<Element>& e) { e.pop_back(); }), KeyStatus::kDamaged,
       "cannot be decoded"},
      {"a string for the exponent", AlteredPublicKey([](std::vector<Element>& e) { e[1].tag = 0x04; }),
       KeyStatus::kDamaged, "cannot be decoded"},
      {"a byte after the key",
       Pem("RSA PUBLIC KEY",
           [] {
             Bytes der = ReadBytes("rsa2048.rsapub.der");
             der.push_back(0x00);
             return der;
           }()),
       KeyStatus::kDamaged, "one DER structure"},
      {"a key of an unknown algorithm",
       Pem("PUBLIC KEY",
           [] {
             std::vector<Element> info = Elements(ReadBytes("rsa2048.pub.der"));
             info[0].content = Encode(0x06, {0x2A, 0x03, 0x04});  // 1.2.3.4, no parameters
             return Sequence(info);
           }()),
       KeyStatus::kNotRsa, "a key of the algorithm 1.2.3.4, not an RSA key"},
      {"a third part in the info",
       Pem("PUBLIC KEY",
           [] {
             std::vector<Element> info = Elements(ReadBytes("rsa2048.pub.der"));
             info.push_back({kInteger, {0x01}});
             return Sequence(info);
           }()),
       KeyStatus::kDamaged, "cannot be decoded"},
      {"a byte after the key inside the info",
       Pem("PUBLIC KEY",
           [] {
             std::vector<Element> info = Elements(ReadBytes("rsa2048.pub.der"));
             info[1].content.push_back(0x00);  // the BIT STRING: unused bits 0, the RSAPublicKey, one more byte
             return Sequence(info);
           }()),
       KeyStatus::kDamaged, "cannot be decoded"},
  });
  // The same numbers written here load, with openssl's fingerprint: the alterations alone are refused.
  const KeyLoad<PublicKey> unaltered = PublicKey::FromPem(AlteredPublicKey([](std::vector<Element>&) {}));
  ASSERT_TRUE(unaltered.key) << unaltered.reason;
  EXPECT_EQ(unaltered.key->Fingerprint(), ReadText("rsa2048.fingerprint"));
}

TEST(VerifyContract, AcceptsOpensslsSignatureAndRefusesEveryChange) {
  const Bytes message = ReadBytes("message.bin");
  const Sha256Digest digest = Sha256::Of(message);
  const struct {
    const char* key;
    const char* signature;
  } keys[] = {{"rsa2048.pub.pem", "rsa2048.sig"},
              {"rsa2048.rsapub.pem", "rsa2048.sig"},
              {"rsa3072.pub.pem", "rsa3072.sig"},
              {"rsa4096.pub.pem", "rsa4096.sig"}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    const KeyLoad<PublicKey> load = PublicKey::FromPem(ReadText(k.key));
    ASSERT_TRUE(load.key) << load.reason;
    const PublicKey& key = *load.key;
    const Bytes signature = ReadBytes(k.signature);
    ASSERT_EQ(signature.size(), static_cast<std::size_t>(key.Bits() / 8));
    EXPECT_EQ(key.Verify(digest, signature), SignatureCheck::kValid);

    for (const std::size_t at : {std::size_t{0}, message.size() / 2, message.size() - 1}) {
      SCOPED_TRACE("message byte " + std::to_string(at) + " changed");
      Bytes changed = message;
      changed[at] ^= 0x01;
      EXPECT_EQ(key.Verify(Sha256::Of(changed), signature), SignatureCheck::kInvalid);
    }
    for (const std::size_t at : {std::size_t{0}, signature.size() / 2, signature.size() - 1}) {
      SCOPED_TRACE("signature byte " + std::to_string(at) + " changed");
      Bytes changed = signature;
      changed[at] ^= 0x80;
      EXPECT_EQ(key.Verify(digest, changed), SignatureCheck::kInvalid);
    }
    const Bytes cut(signature.begin(), signature.end() - 1);
    Bytes longer = signature;
    longer.push_back(0x00);
    Bytes leading_zero = {0x00};
    leading_zero.insert(leading_zero.end(), signature.begin(), signature.end());
    EXPECT_EQ(key.Verify(digest, cut), SignatureCheck::kWrongLength);
    EXPECT_EQ(key.Verify(digest, longer), SignatureCheck::kWrongLength);
    EXPECT_EQ(key.Verify(digest, leading_zero), SignatureCheck::kWrongLength);
    EXPECT_EQ(key.Verify(digest, {}), SignatureCheck::kWrongLength);
    EXPECT_EQ(key.Verify(digest, Bytes(signature.size(), 0xFF)), SignatureCheck::kInvalid) << "beyond the modulus";
    EXPECT_EQ(key.Verify(digest, Bytes(signature.size(), 0x00)), SignatureCheck::kInvalid);
    EXPECT_EQ(key.Verify(digest, ReadBytes("other2048.sig")),
              key.Bits() == 2048 ? SignatureCheck::kInvalid : SignatureCheck::kWrongLength)
        << "another key's signature";
  }
}

TEST(TrustedKeysContract, NamesTheKeyThatMadeTheSignatureOrSaysWhyNone) {
  const Sha256Digest digest = MessageDigest();
  TrustedKeys keys;
  EXPECT_EQ(keys.Verify(digest, ReadBytes("rsa2048.sig")).status, SignatureStatus::kNotChecked);
  for (const char* name : {"rsa3072.pub.pem", "rsa2048.pub.pem", "rsa2048.rsapub.pem"}) {
    KeyLoad<PublicKey> load = PublicKey::FromPem(ReadText(name));
    ASSERT_TRUE(load.key) << load.reason;
    keys.Add(std::move(*load.key));
  }
  ASSERT_EQ(keys.Keys().size(), 2U) << "the key in its two forms is one key";
  EXPECT_EQ(keys.Fingerprints(),
            (std::vector<std::string>{ReadText("rsa3072.fingerprint"), ReadText("rsa2048.fingerprint")}));

  const struct {
    const char* signature;
    SignatureStatus status;
    const char* key;  // fingerprint file of the key named, or "" for none
    const char* reason;
  } cases[] = {
      {"rsa2048.sig", SignatureStatus::kValid, "rsa2048.fingerprint", ""},
      {"rsa3072.sig", SignatureStatus::kValid, "rsa3072.fingerprint", ""},
      {"other2048.sig", SignatureStatus::kInvalid, "", "not made by a trusted key"},
      {"rsa4096.sig", SignatureStatus::kInvalid, "", "512 bytes long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signature);
    const SignatureVerdict verdict = keys.Verify(digest, ReadBytes(c.signature));
    EXPECT_EQ(verdict.status, c.status);
    EXPECT_EQ(verdict.key, *c.key == '\0' ? std::string() : ReadText(c.key));
    EXPECT_NE(verdict.reason.find(c.reason), std::string::npos) << verdict.reason;
  }
  Bytes cut = ReadBytes("rsa2048.sig");
  cut.pop_back();
  EXPECT_EQ(keys.Verify(digest, cut).status, SignatureStatus::kInvalid);
}

TEST(PrivateKeyContract, SignsTheBytesOpensslSignsAndLeavesThemForOpenssl) {
  const Sha256Digest digest = MessageDigest();
  const struct {
    const char* file;
    const char* key;
    const char* ours;  // the name the openssl step checks
  } cases[] = {
      {"rsa2048.pem", "rsa2048", "rsa2048-pkcs8"},
      {"rsa2048.rsa.pem", "rsa2048", "rsa2048-pkcs1"},
      {"rsa3072.pem", "rsa3072", "rsa3072-pkcs8"},
      {"rsa4096.pem", "rsa4096", "rsa4096-pkcs8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const KeyLoad<PrivateKey> load = PrivateKey::FromPem(ReadText(c.file));
    ASSERT_EQ(load.status, KeyStatus::kLoaded) << load.reason;
    ASSERT_TRUE(load.key);
    const PrivateKey& key = *load.key;
    EXPECT_EQ(key.Public().Fingerprint(), ReadText(std::string(c.key) + ".fingerprint"));
    const Bytes signature = key.Sign(digest);
    // PKCS #1 v1.5 signatures are deterministic: the very bytes openssl wrote.
    EXPECT_EQ(signature, ReadBytes(std::string(c.key) + ".sig"));
    EXPECT_EQ(key.Public().Verify(digest, signature), SignatureCheck::kValid);
    WriteBytes(std::string("ours/") + c.ours + ".sig", signature);
  }
}

TEST(PrivateKeyContract, RefusesKeysItCannotSignWithAndNamesNoSecret) {
  const struct {
    const char* file;
    KeyStatus status;
    const char* reason;
  } cases[] = {
      {"rsa1024.pem", KeyStatus::kTooShort, "an RSA key of 1024 bits, fewer than 2048"},
      {"rsa2056.pem", KeyStatus::kUnsupported, "an odd number of bytes"},
      {"rsa3primes.pem", KeyStatus::kUnsupported, "more than two primes"},
      {"ec.pem", KeyStatus::kNotRsa, "an EC key, not an RSA key"},
      {"ed25519.pem", KeyStatus::kNotRsa, "an Ed25519 key"},
      {"rsapss.pem", KeyStatus::kNotRsa, "an RSA-PSS key"},
      {"rsa2048.encrypted.pem", KeyStatus::kUnsupported, "pass phrase"},
      {"rsa2048.encrypted-rsa.pem", KeyStatus::kUnsupported, "pass phrase"},
      {"rsa2048.pub.pem", KeyStatus::kNotRsa, "a public key"},
      {"message.bin", KeyStatus::kNotPem, "no PEM key block"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string pem = ReadText(c.file);
    const KeyLoad<PrivateKey> load = PrivateKey::FromPem(pem);
    EXPECT_EQ(load.status, c.status) << KeyStatusName(load.status) << ": " << load.reason;
    EXPECT_FALSE(load.key);
    EXPECT_NE(load.reason.find(c.reason), std::string::npos) << load.reason;
    // No piece of the key's text reaches the reason.
    for (std::size_t at = 0; at + 16 <= pem.size(); at += 16) {
      const std::string piece = pem.substr(at, 16);
      if (piece.find('-') == std::string::npos && piece.find(' ') == std::string::npos) {
        EXPECT_EQ(load.reason.find(piece), std::string::npos) << load.reason;
      }
    }
  }
}

TEST(PrivateKeyContract, RefusesAlteredKeysAlikeOnEveryPlatform) {
  // RSAPrivateKey: version, n, e, d, p, q, d mod (p-1), d mod (q-1), q^-1 mod p.
  const std::vector<Element> key = Elements(ReadBytes("rsa2048.rsa.der"));
  ASSERT_EQ(key.size(), 9u);
  const auto altered = [&key](auto change) {
    std::vector<Element> elements = key;
    change(elements);
    return Pem("RSA PRIVATE KEY", Sequence(elements));
  };
  // PrivateKeyInfo: version, algorithm, the RSAPrivateKey in an OCTET STRING, optional [0] attributes.
  const KeyBlock info_block = ReadKeyBlock(ReadText("rsa2048.pem"), KeyKind::kPrivate);
  ASSERT_EQ(info_block.status, KeyStatus::kLoaded) << info_block.reason;
  const std::vector<Element> info = Elements(Bytes(info_block.der.bytes().begin(), info_block.der.bytes().end()));
  ASSERT_EQ(info.size(), 3u);
  const auto altered_info = [&info](auto change) {
    std::vector<Element> elements = info;
    change(elements);
    return Pem("PRIVATE KEY", Sequence(elements));
  };
  const struct {
    std::string name;
    std::string pem;
    KeyStatus status;
    const char* reason;
  } cases[] = {
      // libcrypto falls back from the primes to d when their result is wrong: change both.
      {"the private exponents changed", altered([](std::vector<Element>& e) {
         for (const std::size_t i : {3u, 6u, 7u}) e[i].content[e[i].content.size() / 2] ^= 0x01;
       }),
       KeyStatus::kDamaged, "does not belong"},
      {"the last number missing", altered([](std::vector<Element>& e) { e.pop_back(); }), KeyStatus::kDamaged,
       "cannot be decoded"},
      {"version 1 without more primes", altered([](std::vector<Element>& e) { e[0].content = {0x01}; }),
       KeyStatus::kDamaged, "cannot be decoded"},
      {"an exponent of 41 bits", altered([](std::vector<Element>& e) { e[2].content = {0x01, 0, 0, 0, 0, 0x01}; }),
       KeyStatus::kUnsupported, "wider than 32 bits"},
      {"a number after the attributes' place", altered_info([](std::vector<Element>& e) {
         e.push_back({kInteger, {0x01}});
       }),
       KeyStatus::kDamaged, "cannot be decoded"},
      {"an EC algorithm around an RSA key", altered_info([](std::vector<Element>& e) {
         e[1].content = Encode(0x06, {0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01});  // 1.2.840.10045.2.1
       }),
       KeyStatus::kNotRsa, "an EC key, not an RSA key"},
      {"a byte after the RSA key inside", altered_info([](std::vector<Element>& e) { e[2].content.push_back(0x00); }),
       KeyStatus::kDamaged, "cannot be decoded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyLoad<PrivateKey> load = PrivateKey::FromPem(c.pem);
    EXPECT_EQ(load.status, c.status) << KeyStatusName(load.status) << ": " << load.reason;
    EXPECT_NE(load.reason.find(c.reason), std::string::npos) << load.reason;
  }
  // Written here unaltered, with empty attributes, both forms load.
  for (const std::string& pem : {altered([](std::vector<Element>&) {}), altered_info([](std::vector<Element>& e) {
                                   e.push_back({0xA0, {}});
                                 })}) {
    const KeyLoad<PrivateKey> load = PrivateKey::FromPem(pem);
    ASSERT_TRUE(load.key) << load.reason;
    EXPECT_EQ(load.key->Public().Fingerprint(), ReadText("rsa2048.fingerprint"));
  }
}

}  // namespace

}  // namespace crypto
