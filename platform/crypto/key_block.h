// A key's PEM armor: the block whose label names a key, its base64 body decoded
// to DER. Both platforms read the armor alike; only the DER inside goes to the
// platform's decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/crypto/key_status.h"
#include "platform/crypto/secret_bytes.h"

namespace crypto {

// Which half of a key pair is asked for.
enum class KeyKind { kPublic, kPrivate };

// What a key block holds, named by its label.
enum class KeyForm {
  kSubjectPublicKeyInfo,  // "PUBLIC KEY": what openssl rsa -pubout writes
  kRsaPublicKey,          // "RSA PUBLIC KEY": PKCS #1
  kPrivateKeyInfo,        // "PRIVATE KEY": PKCS #8, what openssl genrsa writes
  kRsaPrivateKey,         // "RSA PRIVATE KEY": PKCS #1 (openssl rsa -traditional)
};

// No key block may decode to more bytes (a private key of 16384 bits takes about 9.5 KiB).
inline constexpr std::size_t kMaximumKeyDerBytes = 16384;

// A key block found in PEM text.
struct KeyBlock {
  KeyStatus status = KeyStatus::kNotPem;  // kLoaded when der holds the block's bytes
  std::string reason;                     // why not, when not loaded
  KeyForm form = KeyForm::kSubjectPublicKeyInfo;
  SecretBytes der;  // the decoded body, one DER SEQUENCE
};

// The first block of text whose label is a key of kind, its body decoded. Text
// before, between and after blocks is ignored; lines may end in LF or CR LF.
KeyBlock ReadKeyBlock(std::string_view text, KeyKind kind);

// der armored as a PEM block labelled label, 64 base64 digits a line, as openssl writes it.
std::string WritePem(std::string_view label, std::span<const std::uint8_t> der);

// True when der is exactly one DER SEQUENCE: its header, its content, nothing after it.
bool IsOneDerSequence(std::span<const std::uint8_t> der);

}  // namespace crypto
