// The key files fwimage signs and verifies with: PEM text in a regular file of
// a few kilobytes, loaded by the platform's cryptography, which refuses what
// FirmLoader and image-auditor refuse, for the same reasons.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>

#include "platform/crypto/private_key.h"
#include "platform/crypto/trusted_keys.h"

namespace fwtool {

// The public keys named on a command line, each with the file that named it first.
struct KeyRing {
  crypto::TrustedKeys keys;
  std::map<std::string, std::string> fileOf;  // fingerprint -> key file
};

// Loads the public key in each file of paths; nothing, with the reason naming the
// file, when one cannot be read or is not an RSA public key the device would take.
// Throws crypto::CryptoError when the platform fails.
std::optional<KeyRing> LoadPublicKeys(std::span<const std::string> paths, std::string& error);

// Loads the unencrypted RSA private key in the file at path (its text wiped once
// loaded); nothing, with the reason naming the file, when it cannot be read or is
// refused. Throws crypto::CryptoError when the platform fails.
std::optional<crypto::PrivateKey> LoadPrivateKey(const std::string& path, std::string& error);

}  // namespace fwtool
