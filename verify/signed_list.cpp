// Reading SHA256SUMS and SHA256SUMS.sig, and judging the signature.
#include "verify/signed_list.h"

#include "platform/files/directory_listing.h"
#include "platform/files/path_info.h"
#include "verify/small_file.h"

namespace auditor {

namespace {

// Whether something stands under path; a folder that cannot be searched shows nothing.
bool Exists(const std::string& path, platform::FileSource& files) {
  const platform::PathKind kind = files.Inspect(path).kind;
  // Any other kind counts as present, a folder included; such an entry then fails in ReadSmallFile
  // with its own reason.
  return kind != platform::PathKind::missing && kind != platform::PathKind::unknown;
}

}  // namespace

SignedList ReadSignedList(const std::string& dir, platform::FileSource& files) {
  SignedList found;
  const std::string listPath = platform::JoinPath(dir, kSha256ListName);
  // Presence is kept apart from readability so that JudgeSignature can tell "is missing" from
  // "cannot be read".
  found.listPresent = Exists(listPath, files);
  if (found.listPresent) {
    // The bytes parsed are the bytes whose signature is checked.
    const SmallFile file = ReadSmallFile(listPath, Sha256List::kMaxBytes, files);
    found.listRead = file.read;
    found.listError = file.error;
    if (file.read) {
      found.list = Sha256List::Parse(file.bytes);
      // listDigest is set only when the list was read; JudgeSignature checks listRead before it
      // uses the digest.
      found.listDigest = crypto::Sha256::Of(std::string_view(file.bytes));
    }
  }
  const std::string signaturePath = platform::JoinPath(dir, kListSignatureName);
  found.signaturePresent = Exists(signaturePath, files);
  if (found.signaturePresent) {
    const SmallFile file = ReadSmallFile(signaturePath, crypto::kMaximumSignatureBytes, files);
    found.signatureRead = file.read;
    found.signatureError = file.error;
    // On a failed read ReadSmallFile leaves bytes empty, so signature stays empty too.
    found.signature.assign(file.bytes.begin(), file.bytes.end());
  }
  return found;
}

// The checks run in a fixed order: a missing signature is reported even with no keys, and empty
// keys give a default verdict before any read error is looked at.
crypto::SignatureVerdict JudgeSignature(const SignedList& list, const crypto::TrustedKeys& keys) {
  if (!list.signaturePresent) return crypto::MissingSignature("the folder has no " + std::string(kListSignatureName));
  if (keys.Empty()) return {};
  if (!list.signatureRead) {
    return crypto::UnusableSignature(std::string(kListSignatureName) + " cannot be read: " + list.signatureError);
  }
  if (!list.listRead) {
    return crypto::UnusableSignature(std::string(kListSignatureName) + " signs no list: " + kSha256ListName +
                                     (list.listPresent ? " cannot be read" : " is missing"));
  }
  crypto::SignatureVerdict verdict = keys.Verify(list.listDigest, list.signature);
  // The file's name is put in front of the reason only when Verify gave one.
  if (!verdict.reason.empty()) verdict.reason = std::string(kListSignatureName) + ": " + verdict.reason;
  return verdict;
}

}  // namespace auditor
