/*
 * Runs the sign and verify commands. Each takes one file operand, --key, and an optional
 * --signature that defaults to the file's name plus ".sig". Usage faults are thrown as UsageError.
 * Sign refuses a signature path that is the signed file itself, loads one private key, digests the
 * file, signs the digest and writes the signature in place. Verify loads the public keys into a
 * KeyRing, digests the file, asks CheckSignatureFile for a verdict and prints it with VerdictText.
 * Both run inside Guarded, which turns a CryptoError into kExitOutput.
 */
#include "tools/fwimage/signature_commands.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/crypto/crypto_error.h"
#include "platform/files/file_writer.h"
#include "tools/fwimage/exit_status.h"
#include "tools/fwimage/input_file.h"
#include "tools/fwimage/messages.h"
#include "tools/fwimage/signature_check.h"

namespace fwtool {
namespace {

// sign and verify take the same options: the key or keys, and the signature file.
constexpr std::array<OptionDef, 3> kSignatureOptions{{{"help", false}, {"key", true}, {"signature", true}}};

// The one file an action signs or verifies: its single operand.
const std::string& FileOperand(const Options& options) {
  // Zero operands and two or more operands are both usage faults; the message names the second
  // operand.
  if (options.positional.empty()) throw UsageError("missing file operand");
  if (options.positional.size() > 1) throw UsageError("extra operand '" + Shown(options.positional[1]) + "'");
  return options.positional[0];
}

// The SHA-256 of the regular file at path; nothing, with the reason on err, when it cannot be read.
std::optional<crypto::Sha256Digest> DigestOfFile(const std::string& path, std::ostream& err) {
  InputFile in;
  std::string error;
  std::optional<crypto::Sha256Digest> digest;
  // DigestOf runs only when Open succeeded, so error holds the reason from whichever step failed.
  if (in.Open(path, error)) digest = DigestOf(in, error);
  if (!digest) Fail(err, kExitRefusedInput, "cannot read " + Shown(path) + ": " + error);
  return digest;
}

// Writes signature to path, replacing a regular file of that name; the exit status, with the reason on err.
int WriteSignature(const std::string& path, std::span<const std::uint8_t> signature, std::ostream& err) {
  const std::filesystem::path where(path);
  std::string error;
  // WriteFileInPlace takes the folder and the name separately; for a bare name such as "f.sig" the
  // folder part is an empty string.
  const platform::WriteFailure failure = platform::WriteFileInPlace(
      where.parent_path().string(), where.filename().string(),
      std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()), true, error);
  return WriteStatus(failure, path, error, err);
}

int Sign(const Options& o, std::ostream& out, std::ostream& err) {
  const std::string& file = FileOperand(o);
  const std::vector<std::string> keys = o.All("--key");
  if (keys.empty()) throw UsageError("missing --key (the private key to sign with)");
  // Exactly one --key is accepted for signing; "2 given" reports the count.
  if (keys.size() > 1) throw UsageError("--key: one private key signs, " + std::to_string(keys.size()) + " given");
  // The at() lookup cannot fail here because Has was checked first.
  const std::string signaturePath = o.Has("--signature") ? o.values.at("--signature") : SignaturePathOf(file);
  if (signaturePath.empty()) throw UsageError("--signature: empty file name");

  std::error_code same;
  // The error_code form returns false without throwing when the signature file does not exist yet,
  // so a first signing goes on; the error it may set is not looked at.
  if (std::filesystem::equivalent(signaturePath, file, same)) {
    return Fail(err, kExitRefusedInput, "not writing " + Shown(signaturePath) + ": it is the file being signed");
  }
  std::string error;
  // The key is loaded before the file is read, so an unusable key fails without digesting the
  // file.
  const std::optional<crypto::PrivateKey> key = LoadPrivateKey(keys.front(), error);
  if (!key) return Fail(err, kExitRefusedInput, error);
  const std::optional<crypto::Sha256Digest> digest = DigestOfFile(file, err);
  if (!digest) return kExitRefusedInput;
  // The signature is made over the SHA-256 digest, the same digest that CheckSignatureFile is
  // given on the verify side.
  const std::vector<std::uint8_t> signature = key->Sign(*digest);
  // A failed write returns its own status before the "wrote" line is printed.
  if (const int status = WriteSignature(signaturePath, signature, err); status != kExitSuccess) return status;
  out << "wrote " << Shown(signaturePath) << " (" << signature.size() << " bytes; key " << key->Public().Fingerprint()
      << ")\n";
  return kExitSuccess;
}

int Verify(const Options& o, std::ostream& out, std::ostream& err) {
  const std::string& file = FileOperand(o);
  const std::vector<std::string> keys = o.All("--key");
  if (keys.empty()) throw UsageError("missing --key (a public key the signature may be made by)");
  const std::string signaturePath = o.Has("--signature") ? o.values.at("--signature") : SignaturePathOf(file);
  if (signaturePath.empty()) throw UsageError("--signature: empty file name");

  std::string error;
  // The ring holds the keys for the check and fileOf, which maps each fingerprint to the key file
  // it came from, for the message.
  const std::optional<KeyRing> ring = LoadPublicKeys(keys, error);
  if (!ring) return Fail(err, kExitRefusedInput, error);
  const std::optional<crypto::Sha256Digest> digest = DigestOfFile(file, err);
  if (!digest) return kExitRefusedInput;
  const crypto::SignatureVerdict verdict = CheckSignatureFile(signaturePath, *digest, ring->keys);
  out << Shown(file) << ": signature " << VerdictText(verdict, ring->fileOf) << "\n";
  // Missing and invalid verdicts both give kExitRefusedByValidation; only a valid signature gives
  // kExitSuccess.
  return verdict.status == crypto::SignatureStatus::kValid ? kExitSuccess : kExitRefusedByValidation;
}

// Runs action; a failure of the platform's cryptography is reported as the system's.
template <typename Action>
int Guarded(Action action, const Options& o, std::ostream& out, std::ostream& err) {
  try {
    return action(o, out, err);
  } catch (const crypto::CryptoError& e) {
    return Fail(err, kExitOutput, std::string("the system's cryptography failed: ") + e.what());
  }
}

}  // namespace

// Sign and verify share one three-entry table: help, and key and signature, which both take a
// value.
std::span<const OptionDef> SignOptionDefs() { return kSignatureOptions; }
std::span<const OptionDef> VerifyOptionDefs() { return kSignatureOptions; }

int SignCommand(const Options& options, std::ostream& out, std::ostream& err) {
  return Guarded(Sign, options, out, err);
}

int VerifyCommand(const Options& options, std::ostream& out, std::ostream& err) {
  return Guarded(Verify, options, out, err);
}

std::string VerdictText(const crypto::SignatureVerdict& verdict, const std::map<std::string, std::string>& fileOf) {
  const std::string name(crypto::SignatureStatusName(verdict.status));
  if (verdict.status != crypto::SignatureStatus::kValid) {
    // The reason is appended after ": " only when it is not empty, so a bare status name can
    // appear.
    return verdict.reason.empty() ? name : name + ": " + verdict.reason;
  }
  // A fingerprint that fileOf lacks is shown as "a trusted key", for example "valid, made by a
  // trusted key (key FP)".
  const auto file = fileOf.find(verdict.key);
  return name + ", made by " + (file == fileOf.end() ? "a trusted key" : Shown(file->second)) + " (key " + verdict.key +
         ")";
}

}  // namespace fwtool
