#include "platform/crypto/key_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace crypto {

namespace {

// "MAMCAQA=" is the base64 of 30 03 02 01 00: a SEQUENCE holding the INTEGER 0.
const std::vector<std::uint8_t> kSequence = {0x30, 0x03, 0x02, 0x01, 0x00};

std::string Block(const std::string& label, const std::string& body, const std::string& eol = "\n") {
  return "-----BEGIN " + label + "-----" + eol + body + eol + "-----END " + label + "-----" + eol;
}

struct BlockCase {
  const char* name;
  std::string text;
  KeyKind kind;
  KeyStatus status;
  KeyForm form;             // when loaded
  const char* reason = "";  // a part of the reason, when refused
};

TEST(ReadKeyBlock, TakesTheKeyLabelsOfItsKindAndRefusesTheRestWithAReason) {
  const std::string ok = "MAMCAQA=";
  const std::vector<BlockCase> cases = {
      {"public key info", Block("PUBLIC KEY", ok), KeyKind::kPublic, KeyStatus::kLoaded,
       KeyForm::kSubjectPublicKeyInfo},
      {"PKCS #1 public key", Block("RSA PUBLIC KEY", ok), KeyKind::kPublic, KeyStatus::kLoaded, KeyForm::kRsaPublicKey},
      {"private key info", Block("PRIVATE KEY", ok), KeyKind::kPrivate, KeyStatus::kLoaded, KeyForm::kPrivateKeyInfo},
      {"PKCS #1 private key", Block("RSA PRIVATE KEY", ok), KeyKind::kPrivate, KeyStatus::kLoaded,
       KeyForm::kRsaPrivateKey},
      {"CR LF, trailing blanks, text around the block",
       "issued by the release engineer\r\n" + Block("PUBLIC KEY", "MAMC \t\r\nAQA=  ", "  \r\n") + "trailer",
       KeyKind::kPublic, KeyStatus::kLoaded, KeyForm::kSubjectPublicKeyInfo},
      {"the key after another block", Block("EC PARAMETERS", "BggqhkjOPQMBBw==") + Block("PUBLIC KEY", ok),
       KeyKind::kPublic, KeyStatus::kLoaded, KeyForm::kSubjectPublicKeyInfo},
      {"no last line end", "-----BEGIN PUBLIC KEY-----\nMAMCAQA=\n-----END PUBLIC KEY-----", KeyKind::kPublic,
       KeyStatus::kLoaded, KeyForm::kSubjectPublicKeyInfo},

      {"empty text", "", KeyKind::kPublic, KeyStatus::kNotPem, {}, "-----BEGIN PUBLIC KEY-----"},
      {"no block",
       "ssh-rsa AAAAB3NzaC1yc2E= user@host\n",
       KeyKind::kPrivate,
       KeyStatus::kNotPem,
       {},
       "-----BEGIN PRIVATE KEY-----"},
      {"lower-case marker",
       Block("PUBLIC KEY", ok).replace(0, 10, "-----begin"),
       KeyKind::kPublic,
       KeyStatus::kNotPem,
       {}},
      {"a private key where a public one is wanted",
       Block("PRIVATE KEY", ok),
       KeyKind::kPublic,
       KeyStatus::kNotRsa,
       {},
       "a private key (the PEM block \"PRIVATE KEY\"), not a public key"},
      {"a public key where a private one is wanted",
       Block("RSA PUBLIC KEY", ok),
       KeyKind::kPrivate,
       KeyStatus::kNotRsa,
       {},
       "a public key"},
      {"a certificate",
       Block("CERTIFICATE", ok),
       KeyKind::kPublic,
       KeyStatus::kNotRsa,
       {},
       "the PEM block \"CERTIFICATE\", not an RSA public key"},
      {"the key block named among others",
       Block("EC PARAMETERS", ok) + Block("EC PRIVATE KEY", ok),
       KeyKind::kPrivate,
       KeyStatus::kNotRsa,
       {},
       "\"EC PRIVATE KEY\""},
      {"control bytes of a label are escaped",
       Block("X\x1b[2JY", ok),
       KeyKind::kPublic,
       KeyStatus::kNotRsa,
       {},
       "\"X\\x1b[2JY\""},

      {"no END line",
       "-----BEGIN PUBLIC KEY-----\nMAMCAQA=\n",
       KeyKind::kPublic,
       KeyStatus::kDamaged,
       {},
       "has no END line"},
      {"END of another label",
       "-----BEGIN PUBLIC KEY-----\nMAMCAQA=\n-----END PRIVATE KEY-----\n",
       KeyKind::kPublic,
       KeyStatus::kDamaged,
       {},
       "has no END line"},
      {"a character outside base64",
       Block("PUBLIC KEY", "MAMC*QA="),
       KeyKind::kPublic,
       KeyStatus::kDamaged,
       {},
       "not valid base64"},
      {"base64 cut short",
       Block("PUBLIC KEY", "MAMCAQA"),
       KeyKind::kPublic,
       KeyStatus::kDamaged,
       {},
       "not valid base64"},
      {"padding inside",
       Block("PUBLIC KEY", "MA==MCAQ"),
       KeyKind::kPublic,
       KeyStatus::kDamaged,
       {},
       "not valid base64"},
      {"three padding digits",
       Block("PUBLIC KEY", "MAMCA==="),
       KeyKind::kPublic,
       KeyStatus::kDamaged,
       {},
       "not valid base64"},
      {"empty body", Block("PUBLIC KEY", ""), KeyKind::kPublic, KeyStatus::kDamaged, {}, "is empty"},
      {"not one DER structure",
       Block("PUBLIC KEY", "AgEA"),
       KeyKind::kPublic,
       KeyStatus::kDamaged,
       {},
       "one DER structure"},
      {"bytes after the structure",
       Block("PUBLIC KEY", "MAMCAQAA"),
       KeyKind::kPublic,
       KeyStatus::kDamaged,
       {},
       "one DER structure"},
      {"header lines",
       Block("RSA PRIVATE KEY", "Comment: test\n\nMAMCAQA="),
       KeyKind::kPrivate,
       KeyStatus::kDamaged,
       {},
       "header lines"},

      {"encrypted with a pass phrase (PKCS #8)",
       Block("ENCRYPTED PRIVATE KEY", ok),
       KeyKind::kPrivate,
       KeyStatus::kUnsupported,
       {},
       "pass phrase"},
      {"encrypted with a pass phrase (PKCS #1)",
       Block("RSA PRIVATE KEY",
             "Proc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,00112233445566778899AABBCCDDEEFF\n\n" + ok),
       KeyKind::kPrivate,
       KeyStatus::kUnsupported,
       {},
       "pass phrase"},
      {"larger than any key",
       Block("PRIVATE KEY", std::string(24000, 'A')),
       KeyKind::kPrivate,
       KeyStatus::kUnsupported,
       {},
       "larger than any key"},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyBlock block = ReadKeyBlock(c.text, c.kind);
    EXPECT_EQ(block.status, c.status) << block.reason;
    if (c.status == KeyStatus::kLoaded) {
      EXPECT_EQ(block.form, c.form);
      EXPECT_EQ(std::vector<std::uint8_t>(block.der.bytes().begin(), block.der.bytes().end()), kSequence);
      EXPECT_EQ(block.reason, "");
    } else {
      EXPECT_NE(block.reason.find(c.reason), std::string::npos) << block.reason;
      EXPECT_EQ(block.der.size(), 0u);
    }
  }
}

TEST(ReadKeyBlock, DecodesEveryPaddingLength) {
  // 1, 2 and 3 bytes in the last quantum; digits of every bit pattern; a long-form length.
  std::vector<std::uint8_t> long_form = {0x30, 0x81, 0x80};
  long_form.resize(3 + 0x80);
  const struct {
    std::string base64;
    std::vector<std::uint8_t> der;
  } cases[] = {
      {"MAA=", {0x30, 0x00}},
      {"MAH/", {0x30, 0x01, 0xFF}},
      {"MAL/AA==", {0x30, 0x02, 0xFF, 0x00}},
      {"MIGA" + std::string(168, 'A') + "AAA=", long_form},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base64);
    const KeyBlock block = ReadKeyBlock(Block("PUBLIC KEY", c.base64), KeyKind::kPublic);
    ASSERT_EQ(block.status, KeyStatus::kLoaded) << block.reason;
    EXPECT_EQ(std::vector<std::uint8_t>(block.der.bytes().begin(), block.der.bytes().end()), c.der);
  }
}

TEST(WritePem, WritesWhatReadKeyBlockReadsBackForEveryPadding) {
  for (std::size_t size = 2; size < 2 + 0x80; ++size) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> der(size);
    for (std::size_t i = 2; i < size; ++i) der[i] = static_cast<std::uint8_t>(i * 37 + 11);
    der[0] = 0x30;  // one SEQUENCE of all the bytes after its two header bytes
    der[1] = static_cast<std::uint8_t>(size - 2);
    const std::string pem = WritePem("PUBLIC KEY", der);
    const KeyBlock block = ReadKeyBlock(pem, KeyKind::kPublic);
    ASSERT_EQ(block.status, KeyStatus::kLoaded) << block.reason << "\n" << pem;
    EXPECT_EQ(std::vector<std::uint8_t>(block.der.bytes().begin(), block.der.bytes().end()), der);
  }
  // 64 digits a line, as openssl writes: 48 bytes make exactly one line.
  EXPECT_EQ(WritePem("X", std::vector<std::uint8_t>(48, 0)),
            "-----BEGIN X-----\n" + std::string(64, 'A') + "\n-----END X-----\n");
}

TEST(IsOneDerSequence, NeedsTheWholeInputToBeOneSequence) {
  std::vector<std::uint8_t> long_form = {0x30, 0x81, 0x80};
  long_form.resize(3 + 0x80);
  const struct {
    const char* name;
    std::vector<std::uint8_t> der;
    bool one;
  } cases[] = {
      {"empty sequence", {0x30, 0x00}, true},
      {"short form", {0x30, 0x03, 0x02, 0x01, 0x00}, true},
      {"long form", long_form, true},
      {"nothing", {}, false},
      {"a tag alone", {0x30}, false},
      {"a set", {0x31, 0x00}, false},
      {"content cut short", {0x30, 0x03, 0x02, 0x01}, false},
      {"a byte after it", {0x30, 0x00, 0x00}, false},
      {"indefinite length", {0x30, 0x80, 0x00, 0x00}, false},
      {"a length of four bytes", {0x30, 0x84, 0x00, 0x00, 0x00, 0x00}, false},
      {"a length byte missing", {0x30, 0x82, 0x01}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsOneDerSequence(c.der), c.one);
  }
}

}  // namespace

}  // namespace crypto
