/*
 * Checks a candidate image's detached signature. It computes a SHA-256 digest of the whole file
 * through the handle the validation reads next, rewinds it, then reads the file at path plus
 * kSignatureSuffix and has the policy's trusted keys verify the digest. It returns CHK_OK on a
 * valid signature and CHK_ACCESS when the file cannot be positioned or read. In the other cases it
 * returns CHK_SIGNATURE after setting SignatureRefused and the error text and recording a Refusal.
 * Every return path assigns verdict.
 */
#include "fwimage/candidate_signature.h"

#include <optional>
#include <string>
#include <vector>

#include "fwimage/debug_log.h"
#include "fwimage/image_validation.h"
#include "fwimage/signature_policy.h"
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/sha256.h"
#include "platform/device/debug_output.h"

namespace firmloader {
namespace {

// The file is read for its digest in pieces of this size.
constexpr std::uint32_t kDigestChunk = 64 * 1024;

// The bare name of a device path.
std::string BareName(std::u16string_view path) {
  // Splits at the last backslash; a path without one is returned whole, and "\Storage Card\NK.BIN"
  // gives "NK.BIN".
  const std::size_t slash = path.find_last_of(u'\\');
  return platform::ToUtf8(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// The signature file's bytes, or the verdict on a signature file that is missing or cannot be used.
std::optional<crypto::SignatureVerdict> ReadSignature(platform::DeviceFileSystem& files, std::u16string_view sigPath,
                                                      std::vector<std::uint8_t>& signature) {
  std::string name = "'";  // appended piece by piece: "'" + text draws a false -Wrestrict from GCC 12
  name.append(BareName(sigPath)).append("'");
  const auto file = files.Open(sigPath);
  if (!file) {
    const std::uint32_t error = files.LastError();
    // Only file-not-found counts as unsigned (kMissing); every other open failure is unusable, and
    // the caller chooses its message on that status.
    if (error == platform::kErrorFileNotFound) {
      return crypto::MissingSignature("it is not signed: no signature file " + name + " beside it");
    }
    return crypto::UnusableSignature("its signature file " + name +
                                     " cannot be opened as a regular file (system error " + std::to_string(error) +
                                     ")");
  }
  const std::uint64_t length = file->Length();
  // The length is checked before allocating, so an oversized file is refused without reserving its
  // size.
  if (length > crypto::kMaximumSignatureBytes) {
    return crypto::UnusableSignature("its signature file " + name + " holds " + std::to_string(length) +
                                     " bytes, more than any signature (" +
                                     std::to_string(crypto::kMaximumSignatureBytes) + ")");
  }
  signature.assign(static_cast<std::size_t>(length), 0);
  std::uint32_t got = 0;
  // An empty signature file is not read and goes on to Verify empty; a single Read is made, and
  // got may fall short of the length.
  if (!signature.empty() && !file->Read(signature.data(), static_cast<std::uint32_t>(signature.size()), got)) {
    return crypto::UnusableSignature("its signature file " + name + " cannot be read (system error " +
                                     std::to_string(files.LastError()) + ")");
  }
  signature.resize(got);  // a file that shrank meanwhile: what it holds now
  return std::nullopt;
}

}  // namespace

// False when the context carries no signature policy.
bool SignaturesRequired(const FirmLoaderContext& ctx) { return ctx.signatures != nullptr && ctx.signatures->required; }

std::uint8_t CheckCandidateSignature(FirmLoaderContext& ctx, platform::DeviceFile& file, std::u16string_view path,
                                     crypto::SignatureVerdict& verdict, Refusals* why) {
  platform::DebugOutput& log = ctx.debug;
  // Needs ctx.signatures set, which SignaturesRequired checks.
  const SignaturePolicy& policy = *ctx.signatures;

  // A file that cannot be positioned or read is refused as one the validation cannot read.
  const auto unreadable = [&](int line, std::u16string_view call, RefusalCause cause, const char* what,
                              const char* value) {
    DebugLine(log, u"[FirmLoader] |%d| %s Failed!(errno=%d)\r\n", {line, call, ctx.files.LastError()});
    RecordAccessRefusal(why, cause, what, value, ctx.files.LastError());
    verdict = crypto::UnusableSignature("the file cannot be read for its signature check");
    // An unreadable file returns CHK_ACCESS without reaching the shared refusal below, so
    // SignatureRefused stays unset.
    return CHK_ACCESS;
  };

  // The whole file, from its start, through the handle the validation goes on to read.
  crypto::Sha256Digest digest{};
  try {
    crypto::Sha256 sha;
    std::vector<std::uint8_t> chunk(kDigestChunk);
    // Rewinds first, so the digest always covers the file from its start whatever was read before.
    if (!file.Seek(0)) {
      return unreadable(__LINE__, u"SetFilePointer()", RefusalCause::cannotPosition, "file's start", "0");
    }
    for (;;) {
      std::uint32_t got = 0;
      if (!file.Read(chunk.data(), kDigestChunk, got)) {
        return unreadable(__LINE__, u"ReadFile()", RefusalCause::cannotRead, "file's bytes for its signature check",
                          "");
      }
      sha.Update(chunk.data(), got);
      // A short read ends the loop: a file of 131072 bytes reads 65536, 65536 and then 0 bytes.
      if (got < kDigestChunk) break;
    }
    digest = sha.Final();
    // Rewinds again, so the validation reads the file from its start after the digest.
    if (!file.Seek(0)) {
      return unreadable(__LINE__, u"SetFilePointer()", RefusalCause::cannotPosition, "file's start", "0");
    }

    const std::u16string sigPath = std::u16string(path) + std::u16string(kSignatureSuffix);
    std::vector<std::uint8_t> signature;
    if (auto unusable = ReadSignature(ctx.files, sigPath, signature)) {
      verdict = std::move(*unusable);
      if (verdict.status == crypto::SignatureStatus::kMissing) {
        DebugLine(log, u"[FirmLoader] |%d| Signature File '%s' Is Not Found!\r\n", {__LINE__, sigPath});
      } else {
        DebugLine(log, u"[FirmLoader] |%d| Signature File '%s' Cannot Be Used!\r\n", {__LINE__, sigPath});
      }
    } else if (policy.keys.Empty()) {
      verdict =
          crypto::UnusableSignature("the device requires signatures, and none of its key files holds a usable key");
      DebugLine(log, u"[FirmLoader] |%d| No Trusted Key To Verify '%s'!\r\n", {__LINE__, path});
    } else {
      verdict = policy.keys.Verify(digest, signature);
      // Only kValid returns CHK_OK; every other verdict falls through to the refusal.
      if (verdict.status == crypto::SignatureStatus::kValid) {
        DebugLine(log, u"[FirmLoader] Signature of '%s' Is Verified.(key=%S)\r\n", {path, verdict.key});
        return CHK_OK;
      }
      DebugLine(log, u"[FirmLoader] |%d| Signature of '%s' Is Not Trusted!\r\n", {__LINE__, path});
    }
  } catch (const crypto::CryptoError& error) {
    // Only CryptoError is caught here; any other exception leaves the function.
    verdict = crypto::UnusableSignature(std::string("the platform's cryptography failed: ") + error.what());
    DebugLine(log, u"[FirmLoader] |%d| Signature of '%s' Cannot Be Checked!\r\n", {__LINE__, path});
  }

  // All refusals with a verdict share this tail; kMissing selects kUnsignedMessage, and any other
  // status selects kUntrustedMessage.
  ctx.state.SignatureRefused = 1;
  SetWideText(ctx.state.ErrorText,
              verdict.status == crypto::SignatureStatus::kMissing ? kUnsignedMessage : kUntrustedMessage);
  if (why != nullptr) {
    // The refusal carries the verdict's reason and the fingerprints of the trusted keys.
    why->push_back(Refusal{RefusalCause::signature, CHK_SIGNATURE, "", "signature", verdict.reason,
                           policy.keys.Fingerprints(), 0});
  }
  return CHK_SIGNATURE;
}

}  // namespace firmloader
