// Our MD5 against libcrypto's on arbitrary messages: the message fed to ours in
// pieces whose sizes the input chooses, libcrypto's digest of it in one piece;
// the two must be the same 16 bytes. libcrypto is the reference here, so this
// target calls it directly.
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "tests/fuzz/fuzz_inputs.h"
#include "tests/fuzz/fuzz_support.h"
#include "verify/md5_checksum.h"

namespace auditor {
namespace {

// libcrypto's MD5, fetched once, without the system's configuration.
const EVP_MD* ReferenceMd5() {
  static const EVP_MD* const md = [] {
    OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
    return EVP_MD_fetch(nullptr, "MD5", nullptr);
  }();
  FUZZ_CHECK(md != nullptr);
  return md;
}

std::string Hex(const unsigned char* bytes, unsigned int count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < count; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 15]);
  }
  return text;
}

// One input through the code under test.
int FuzzOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzing::Md5PiecesInput input = fuzzing::DecodeMd5Pieces(std::span(data, size));
  const std::uint8_t* message = input.message.data();
  const auto length = static_cast<std::uint32_t>(input.message.size());

  unsigned char reference[EVP_MAX_MD_SIZE];
  unsigned int referenceLength = 0;
  FUZZ_CHECK(EVP_Digest(message, length, reference, &referenceLength, ReferenceMd5(), nullptr) == 1);
  FUZZ_CHECK(referenceLength == 16);

  // The pieces go round the plan; after a whole round of empty pieces the rest goes in one.
  CMD5Checksum ours;
  std::uint32_t done = 0;
  std::size_t next = 0, emptyInARow = 0;
  const std::size_t planLength = input.plan.size();
  while (done < length) {
    std::uint32_t n = planLength == 0 ? length : fuzzing::PieceSize(input.plan[next]);
    next = planLength == 0 ? 0 : (next + 1) % planLength;
    emptyInARow = n == 0 ? emptyInARow + 1 : 0;
    if (emptyInARow > planLength) n = length - done;
    n = std::min(n, length - done);
    ours.Update(message + done, n);
    done += n;
  }
  const std::string digest = ours.FinalHex();
  const std::string expected = Hex(reference, referenceLength);
  if (digest != expected) {
    (void)std::fprintf(stderr, "MD5 of %u bytes: ours %s, libcrypto %s\n", length, digest.c_str(), expected.c_str());
  }
  FUZZ_CHECK(digest == expected);
  return 0;
}

}  // namespace
}  // namespace auditor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return auditor::FuzzOneInput(data, size);
}
