/*
 * Hashes a file with SHA-256 through an InputFile and verifies a detached signature file against
 * that digest. DigestOf reads in blocks of up to 1 MiB and fails when the file turns out shorter
 * or longer than the length Open recorded. CheckSignatureFile sorts its failures into missing and
 * unusable verdicts before handing the bytes to TrustedKeys::Verify.
 */
#include "tools/fwimage/signature_check.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/fwimage/messages.h"

namespace fwtool {
namespace {

constexpr std::size_t kDigestBlock = 1 << 20;

}  // namespace

std::optional<crypto::Sha256Digest> DigestOf(const InputFile& in, std::string& error) {
  crypto::Sha256 sha;
  // The buffer holds min(1 MiB, length + 1) bytes, so even an empty file has one byte for the
  // growth probe. A 10-byte file gets an 11-byte buffer.
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(kDigestBlock, in.Length() + 1)));
  std::uint64_t done = 0;
  while (done < in.Length()) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), in.Length() - done));
    const std::optional<std::size_t> got = in.ReadAt(done, std::span(block).first(want), error);
    if (!got) return std::nullopt;
    // Getting fewer bytes than wanted before the recorded length means the file shrank after it
    // was opened.
    if (*got < want) {
      error = "it got shorter while being read";
      return std::nullopt;
    }
    sha.Update(std::span(block).first(*got));
    done += *got;
  }
  // A byte past the length it was opened with: it grew, and what was read is not the file.
  const std::optional<std::size_t> beyond = in.ReadAt(done, std::span(block).first(1), error);
  if (!beyond) return std::nullopt;
  if (*beyond != 0) {
    error = "it got longer while being read";
    return std::nullopt;
  }
  return sha.Final();
}

// The signature's name is the image's path with ".sig" appended.
std::string SignaturePathOf(const std::string& path) { return path + ".sig"; }

crypto::SignatureVerdict CheckSignatureFile(const std::string& signaturePath, const crypto::Sha256Digest& digest,
                                            const crypto::TrustedKeys& keys) {
  InputFile in;
  std::string error;
  if (!in.Open(signaturePath, error)) {
    // Only an absent name counts as a missing signature. Any other open failure, or a file that is
    // not regular, makes the signature unusable.
    if (in.NotFound()) return crypto::MissingSignature("no signature file " + Shown(signaturePath));
    return crypto::UnusableSignature("cannot use the signature file " + Shown(signaturePath) + ": " + error);
  }
  // The length is checked before anything is allocated or read.
  if (in.Length() > crypto::kMaximumSignatureBytes) {
    return crypto::UnusableSignature("the signature file " + Shown(signaturePath) + " is " +
                                     std::to_string(in.Length()) + " bytes long, longer than any signature (" +
                                     std::to_string(crypto::kMaximumSignatureBytes) + " bytes at most)");
  }
  std::vector<std::uint8_t> signature(static_cast<std::size_t>(in.Length()));
  const std::optional<std::size_t> got = in.ReadAt(0, signature, error);
  if (!got) return crypto::UnusableSignature("cannot read the signature file " + Shown(signaturePath) + ": " + error);
  signature.resize(*got);
  return keys.Verify(digest, signature);
}

}  // namespace fwtool
