// Arbitrary bytes digested in one piece and in pieces of arbitrary sizes: the
// two digests must agree and be 32 lower-case hexadecimal characters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "verify/md5_checksum.h"

namespace auditor {
namespace {

// One input through the code under test.
int FuzzOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the piece sizes; the rest is the message.
  const std::uint8_t seed = data[0];
  const std::uint8_t* message = data + 1;
  const auto length = static_cast<std::uint32_t>(size - 1);

  CMD5Checksum whole;
  whole.Update(message, length);
  const std::string expected = whole.FinalHex();
  FUZZ_CHECK(expected.size() == 32);
  FUZZ_CHECK(std::all_of(expected.begin(), expected.end(),
                         [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));

  CMD5Checksum pieces;
  std::uint32_t done = 0;
  std::uint32_t step = seed;
  while (done < length) {
    // Piece sizes 1..300 taken from the message itself, varied by the seed; now and then an empty one.
    step = (step * 31u + message[done] + 7u) % 300u;
    if (step % 16u == 0) pieces.Update(message + done, 0);
    const std::uint32_t n = std::min(step + 1u, length - done);
    pieces.Update(message + done, n);
    done += n;
  }
  FUZZ_CHECK(pieces.FinalHex() == expected);
  return 0;
}

}  // namespace
}  // namespace auditor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return auditor::FuzzOneInput(data, size);
}
