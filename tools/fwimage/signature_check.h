// A file's detached signature as FirmLoader checks it on a device that trusts
// keys: the SHA-256 of the whole file, read through the handle it was opened
// with, and the signature file beside it (NAME.sig), raw signature bytes.
#pragma once

#include <optional>
#include <string>

#include "platform/crypto/sha256.h"
#include "platform/crypto/trusted_keys.h"
#include "tools/fwimage/input_file.h"

namespace fwtool {

// The SHA-256 of in's bytes, up to the length it had when opened; nothing with
// the reason when a read fails or the file got shorter or longer meanwhile.
// Throws crypto::CryptoError when the platform fails.
std::optional<crypto::Sha256Digest> DigestOf(const InputFile& in, std::string& error);

// Where the signature of the file at path lies when none is named: path + ".sig".
std::string SignaturePathOf(const std::string& path);

// The verdict of keys (at least one) on the signature in the file at
// signaturePath over digest: missing when nothing is under that name; invalid
// with the reason when it is not a regular file, is longer than any signature,
// cannot be read, or was made by none of the keys over these bytes. A pipe or
// device is refused without being waited for. Throws crypto::CryptoError when
// the platform fails.
crypto::SignatureVerdict CheckSignatureFile(const std::string& signaturePath, const crypto::Sha256Digest& digest,
                                            const crypto::TrustedKeys& keys);

}  // namespace fwtool
