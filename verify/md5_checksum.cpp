// MD5 (RFC 1321) over files read in 1 KiB chunks.
#include "verify/md5_checksum.h"

#include <bit>
#include <cstring>
#include <memory>
#include <span>

#include "common/le_bytes.h"
#include "common/text_format.h"

namespace auditor {

namespace {

// Notify the progress observer after this many chunks, and at the end.
constexpr unsigned kChunksPerProgressReport = 64;

// The four step kinds of RFC 1321. Each adds message word plus constant to a
// first, so that only the auxiliary function waits for b, the newest word.
// F(b,c,d) = (b & c) | (~b & d), written d ^ (b & (c ^ d)).
template <int S>
inline void StepF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t xt) {
  a += xt;
  a += d ^ (b & (c ^ d));
  a = std::rotl(a, S) + b;
}

// G(b,c,d) = (b & d) | (c & ~d): the two halves never overlap, so they are added
// one by one and (c & ~d) does not wait for b.
template <int S>
inline void StepG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t xt) {
  a += xt;
  a += c & ~d;
  a += b & d;
  a = std::rotl(a, S) + b;
}

// H(b,c,d) = b ^ c ^ d, with c ^ d ready before b.
template <int S>
inline void StepH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t xt) {
  a += xt;
  a += b ^ (c ^ d);
  a = std::rotl(a, S) + b;
}

// I(b,c,d) = c ^ (b | ~d).
template <int S>
inline void StepI(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t xt) {
  a += xt;
  a += c ^ (b | ~d);
  a = std::rotl(a, S) + b;
}

}  // namespace

CMD5Checksum::CMD5Checksum() : buffer_{}, count_{0, 0}, state_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476} {}

std::string CMD5Checksum::DigestOfPath(const std::string& path, DigestProgress* progress) {
  return DigestOfPath(platform::HostFiles(), path, progress);
}

std::string CMD5Checksum::DigestOfPath(platform::FileSource& files, const std::string& path, DigestProgress* progress) {
  const std::unique_ptr<platform::ReadableFile> opened = files.OpenForReading(path);  // closed on every way out
  platform::ReadableFile& file = *opened;
  if (progress == nullptr) return DigestOfOpenFile(file);

  // Tell the observer about the end whether the digest completes or fails.
  struct EndNotice {
    DigestProgress& progress;
    ~EndNotice() { progress.OnFileEnd(); }
  };
  progress->OnFileStart(path, file.GetLength());
  EndNotice notice{*progress};
  return DigestOfOpenFile(file, progress);
}

std::string CMD5Checksum::DigestOfOpenFile(platform::ReadableFile& file, DigestProgress* progress) {
  CMD5Checksum md5;
  std::uint8_t chunk[kChunkBytes];
  std::uint64_t done = 0;
  unsigned chunksSinceReport = 0;
  // A failed read leaves as CFileException and takes the digest under way with it.
  while (const std::uint32_t n = file.Read(chunk, kChunkBytes)) {
    md5.Update(chunk, n);
    done += n;
    if (progress != nullptr && ++chunksSinceReport == kChunksPerProgressReport) {
      progress->OnBytes(done);
      chunksSinceReport = 0;
    }
  }
  if (progress != nullptr) progress->OnBytes(done);
  return md5.FinalHex();
}

void CMD5Checksum::Update(const std::uint8_t* input, std::uint32_t count) {
  if (count == 0) return;  // nothing to count or copy

  // Bytes already waiting in the buffer.
  std::uint32_t index = (count_[0] >> 3) & 0x3F;

  // Bit count, modulo 2^64, with the carry into the high word.
  count_[0] += count << 3;
  if (count_[0] < (count << 3)) ++count_[1];
  count_[1] += count >> 29;

  const std::uint32_t part = 64 - index;
  std::uint32_t i = 0;
  if (count >= part) {
    // Complete the waiting block, then transform whole blocks straight from the input.
    std::memcpy(&buffer_[index], input, part);
    Transform(buffer_);
    const std::uint32_t wholeBlocks = (count - part) / 64;
    TransformBlocks(state_, &input[part], wholeBlocks);
    i = part + wholeBlocks * 64;
    index = 0;
  }
  std::memcpy(&buffer_[index], &input[i], count - i);
}

std::string CMD5Checksum::FinalHex() {
  // The message length in bits, taken before the padding is counted.
  std::uint8_t bits[8];
  EncodeBytes(bits, count_, 8);

  // Pad to 56 bytes modulo 64: 0x80, then zeros.
  static constexpr std::uint8_t kPadding[64] = {0x80};
  const std::uint32_t index = (count_[0] >> 3) & 0x3F;
  const std::uint32_t padLength = index < 56 ? 56 - index : 120 - index;
  Update(kPadding, padLength);
  Update(bits, 8);

  std::uint8_t digest[16];
  EncodeBytes(digest, state_, 16);

  // Two lower-case hex digits per byte, a leading zero included.
  return common::HexBytes(digest);
}

void CMD5Checksum::Transform(const std::uint8_t* block) { TransformBlocks(state_, block, 1); }

void CMD5Checksum::TransformBlocks(std::uint32_t* state, const std::uint8_t* blocks, std::size_t count) {
  std::uint32_t a = state[0];
  std::uint32_t b = state[1];
  std::uint32_t c = state[2];
  std::uint32_t d = state[3];
  for (; count != 0; --count, blocks += 64) {
    // Each message word is loaded once.
    std::uint32_t x[16];
    DecodeWords(x, blocks, 64);
    const std::uint32_t a0 = a;
    const std::uint32_t b0 = b;
    const std::uint32_t c0 = c;
    const std::uint32_t d0 = d;

    // Round 1
    StepF<7>(a, b, c, d, x[0] + 0xd76aa478);
    StepF<12>(d, a, b, c, x[1] + 0xe8c7b756);
    StepF<17>(c, d, a, b, x[2] + 0x242070db);
    StepF<22>(b, c, d, a, x[3] + 0xc1bdceee);
    StepF<7>(a, b, c, d, x[4] + 0xf57c0faf);
    StepF<12>(d, a, b, c, x[5] + 0x4787c62a);
    StepF<17>(c, d, a, b, x[6] + 0xa8304613);
    StepF<22>(b, c, d, a, x[7] + 0xfd469501);
    StepF<7>(a, b, c, d, x[8] + 0x698098d8);
    StepF<12>(d, a, b, c, x[9] + 0x8b44f7af);
    StepF<17>(c, d, a, b, x[10] + 0xffff5bb1);
    StepF<22>(b, c, d, a, x[11] + 0x895cd7be);
    StepF<7>(a, b, c, d, x[12] + 0x6b901122);
    StepF<12>(d, a, b, c, x[13] + 0xfd987193);
    StepF<17>(c, d, a, b, x[14] + 0xa679438e);
    StepF<22>(b, c, d, a, x[15] + 0x49b40821);

    // Round 2
    StepG<5>(a, b, c, d, x[1] + 0xf61e2562);
    StepG<9>(d, a, b, c, x[6] + 0xc040b340);
    StepG<14>(c, d, a, b, x[11] + 0x265e5a51);
    StepG<20>(b, c, d, a, x[0] + 0xe9b6c7aa);
    StepG<5>(a, b, c, d, x[5] + 0xd62f105d);
    StepG<9>(d, a, b, c, x[10] + 0x02441453);
    StepG<14>(c, d, a, b, x[15] + 0xd8a1e681);
    StepG<20>(b, c, d, a, x[4] + 0xe7d3fbc8);
    StepG<5>(a, b, c, d, x[9] + 0x21e1cde6);
    StepG<9>(d, a, b, c, x[14] + 0xc33707d6);
    StepG<14>(c, d, a, b, x[3] + 0xf4d50d87);
    StepG<20>(b, c, d, a, x[8] + 0x455a14ed);
    StepG<5>(a, b, c, d, x[13] + 0xa9e3e905);
    StepG<9>(d, a, b, c, x[2] + 0xfcefa3f8);
    StepG<14>(c, d, a, b, x[7] + 0x676f02d9);
    StepG<20>(b, c, d, a, x[12] + 0x8d2a4c8a);

    // Round 3
    StepH<4>(a, b, c, d, x[5] + 0xfffa3942);
    StepH<11>(d, a, b, c, x[8] + 0x8771f681);
    StepH<16>(c, d, a, b, x[11] + 0x6d9d6122);
    StepH<23>(b, c, d, a, x[14] + 0xfde5380c);
    StepH<4>(a, b, c, d, x[1] + 0xa4beea44);
    StepH<11>(d, a, b, c, x[4] + 0x4bdecfa9);
    StepH<16>(c, d, a, b, x[7] + 0xf6bb4b60);
    StepH<23>(b, c, d, a, x[10] + 0xbebfbc70);
    StepH<4>(a, b, c, d, x[13] + 0x289b7ec6);
    StepH<11>(d, a, b, c, x[0] + 0xeaa127fa);
    StepH<16>(c, d, a, b, x[3] + 0xd4ef3085);
    StepH<23>(b, c, d, a, x[6] + 0x04881d05);
    StepH<4>(a, b, c, d, x[9] + 0xd9d4d039);
    StepH<11>(d, a, b, c, x[12] + 0xe6db99e5);
    StepH<16>(c, d, a, b, x[15] + 0x1fa27cf8);
    StepH<23>(b, c, d, a, x[2] + 0xc4ac5665);

    // Round 4
    StepI<6>(a, b, c, d, x[0] + 0xf4292244);
    StepI<10>(d, a, b, c, x[7] + 0x432aff97);
    StepI<15>(c, d, a, b, x[14] + 0xab9423a7);
    StepI<21>(b, c, d, a, x[5] + 0xfc93a039);
    StepI<6>(a, b, c, d, x[12] + 0x655b59c3);
    StepI<10>(d, a, b, c, x[3] + 0x8f0ccc92);
    StepI<15>(c, d, a, b, x[10] + 0xffeff47d);
    StepI<21>(b, c, d, a, x[1] + 0x85845dd1);
    StepI<6>(a, b, c, d, x[8] + 0x6fa87e4f);
    StepI<10>(d, a, b, c, x[15] + 0xfe2ce6e0);
    StepI<15>(c, d, a, b, x[6] + 0xa3014314);
    StepI<21>(b, c, d, a, x[13] + 0x4e0811a1);
    StepI<6>(a, b, c, d, x[4] + 0xf7537e82);
    StepI<10>(d, a, b, c, x[11] + 0xbd3af235);
    StepI<15>(c, d, a, b, x[2] + 0x2ad7d2bb);
    StepI<21>(b, c, d, a, x[9] + 0xeb86d391);

    a += a0;
    b += b0;
    c += c0;
    d += d0;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

void CMD5Checksum::DecodeWords(std::uint32_t* words, const std::uint8_t* bytes, std::uint32_t count) {
  if (count == 0) return;
  const std::uint32_t n = (count - 1) / 4 + 1;
  for (std::size_t i = 0; i < n; ++i) words[i] = common::Le32(std::span<const std::uint8_t, 4>(bytes + 4 * i, 4));
}

void CMD5Checksum::EncodeBytes(std::uint8_t* bytes, const std::uint32_t* words, std::uint32_t count) {
  if (count == 0) return;
  const std::uint32_t n = (count - 1) / 4 + 1;
  for (std::size_t i = 0; i < n; ++i) {
    bytes[4 * i] = static_cast<std::uint8_t>(words[i]);
    bytes[4 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
    bytes[4 * i + 2] = static_cast<std::uint8_t>(words[i] >> 16);
    bytes[4 * i + 3] = static_cast<std::uint8_t>(words[i] >> 24);
  }
}

}  // namespace auditor
