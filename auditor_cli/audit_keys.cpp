// Loading and using image-auditor's keys.
#include "auditor_cli/audit_keys.h"

#include <string_view>

#include "platform/crypto/secret_bytes.h"
#include "platform/files/file.h"
#include "platform/files/read_ahead_block.h"
#include "verify/md5_checksum.h"
#include "verify/small_file.h"

namespace auditor {

namespace {

// The private key file's bytes in memory that is wiped, or why not. Every read
// asks for at least the file class's read-ahead block, so the bytes go straight
// into this buffer and no copy of them is left in the block.
bool ReadSecretFile(const std::string& path, crypto::SecretBytes& bytes, std::string& error) {
  // The static_assert keeps the size limit below one read-ahead block. A buffer of two blocks,
  // with got never above the limit inside the loop, makes every Read ask for more than kRead
  // bytes.
  constexpr std::size_t kRead = platform::ReadAheadBlock::kBytes;
  static_assert(kMaxKeyFileBytes < kRead);
  const std::string tooLong = "longer than " + std::to_string(kMaxKeyFileBytes) + " bytes";
  try {
    platform::CFile file(path, CMD5Checksum::kOpenFlags);
    if (file.GetLength() > kMaxKeyFileBytes) {
      error = tooLong;
      return false;
    }
    crypto::SecretBytes buffer(2 * kRead);
    std::size_t got = 0;
    // The loop does not stop at the length GetLength reported, so a file that grew after that
    // check is still caught. With the 64 KiB limit, once 65537 bytes have come in the loop ends
    // and the file is refused.
    while (got <= kMaxKeyFileBytes) {
      const std::uint32_t n = file.Read(buffer.data() + got, static_cast<std::uint32_t>(buffer.size() - got));
      if (n == 0) break;
      got += n;
    }
    if (got > kMaxKeyFileBytes) {
      error = tooLong;
      return false;
    }
    // Shrink cuts the buffer to the bytes actually read, so the PEM parser sees the file and
    // nothing after it.
    buffer.Shrink(got);
    bytes = std::move(buffer);
    return true;
  } catch (const platform::CFileException& e) {
    error = ReadFailureReason(e);
    return false;
  }
}

}  // namespace

bool AuditKeys::Load(const std::vector<std::string>& trustFiles, const std::string& signFile,
                     std::vector<std::string>& errors) {
  // A trust file that cannot be read or parsed adds one error line, and the loop goes on to the
  // next, so every bad file is reported in one pass.
  for (const std::string& path : trustFiles) {
    const SmallFile file = ReadSmallFile(path, kMaxKeyFileBytes);
    if (!file.read) {
      errors.push_back(path + ": cannot read the key: " + file.error);
      continue;
    }
    crypto::KeyLoad<crypto::PublicKey> key = crypto::PublicKey::FromPem(file.bytes);
    if (!key.key) {
      errors.push_back(path + ": not a key to trust: " + key.reason);
      continue;
    }
    // Trust's false for a fingerprint already trusted is ignored, so the same key named twice
    // loads once without an error.
    Trust(std::move(*key.key));
  }
  if (!signFile.empty()) {
    crypto::SecretBytes pem;
    std::string error;
    if (!ReadSecretFile(signFile, pem, error)) {
      errors.push_back(signFile + ": cannot read the key: " + error);
    } else {
      crypto::KeyLoad<crypto::PrivateKey> key =
          crypto::PrivateKey::FromPem(std::string_view(reinterpret_cast<const char*>(pem.data()), pem.size()));
      if (key.key) {
        signer_.emplace(std::move(*key.key));
      } else {
        errors.push_back(signFile + ": not a key to sign with: " + key.reason);
      }
    }
  }
  // False whenever errors is non-empty, including lines it held before the call.
  return errors.empty();
}

std::string AuditKeys::SignerFingerprint() const { return signer_ ? signer_->Public().Fingerprint() : std::string(); }

crypto::SignatureVerdict AuditKeys::Judge(const SignedList& list) const {
  // JudgeSignature runs under the lock, so threads checking folders at once use the trusted keys
  // one at a time.
  const std::lock_guard lock(mutex_);
  return JudgeSignature(list, trusted_);
}

// signer_ is dereferenced without a check, so callers test Signing() first.
std::vector<std::uint8_t> AuditKeys::Sign(const crypto::Sha256Digest& digest) const {
  const std::lock_guard lock(mutex_);
  return signer_->Sign(digest);
}

}  // namespace auditor
