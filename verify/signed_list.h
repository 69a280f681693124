// A release folder's SHA256SUMS and its detached signature SHA256SUMS.sig, as
// read from the folder once per run, and the verdict on the signature.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/crypto/sha256.h"
#include "platform/crypto/trusted_keys.h"
#include "platform/files/file_source.h"
#include "verify/sha256_list.h"

namespace auditor {

struct SignedList {
  bool listPresent = false;             // something stands under SHA256SUMS
  bool listRead = false;                // it was read whole: list and listDigest hold it
  std::string listError;                // why it could not be read
  Sha256List list;                      // its lines
  crypto::Sha256Digest listDigest{};    // the SHA-256 of its bytes: what a signature signs
  bool signaturePresent = false;        // something stands under SHA256SUMS.sig
  bool signatureRead = false;           // it was read whole into signature
  std::string signatureError;           // why it could not be read
  std::vector<std::uint8_t> signature;  // its bytes

  // Whether the folder has either file: only then does a report speak of them.
  bool Present() const noexcept { return listPresent || signaturePresent; }
};

// Reads dir's SHA256SUMS (a regular file of at most Sha256List::kMaxBytes
// bytes) and SHA256SUMS.sig (of at most crypto::kMaximumSignatureBytes) from
// files; what cannot be read is kept with its reason.
SignedList ReadSignedList(const std::string& dir, platform::FileSource& files = platform::HostFiles());

// The verdict on the list's signature: missing without a signature file, not
// checked when keys is empty (the signature is not even looked at), invalid
// with the reason when it cannot be read, there is no list it could sign, or no
// key made it over the list's bytes; valid with the key's fingerprint.
crypto::SignatureVerdict JudgeSignature(const SignedList& list, const crypto::TrustedKeys& keys);

}  // namespace auditor
