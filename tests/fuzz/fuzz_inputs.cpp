#include "tests/fuzz/fuzz_inputs.h"
#include "common/le_bytes.h"

#include <algorithm>
#include <stdexcept>

namespace fuzzing {
namespace {

constexpr std::size_t kBlockBytes = 880;
constexpr std::size_t kInfoTextBlocks = 4;
constexpr std::size_t kMaxPlan = 8;
constexpr std::uint8_t kFirstBlockPieceByte = 192;

// Reads the input front to back; past its end every byte reads as zero.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
  bool AtEnd() const { return pos_ >= data_.size(); }
  std::uint8_t Byte() { return pos_ < data_.size() ? data_[pos_++] : 0; }
  std::uint32_t Word16() {
    const std::uint32_t low = Byte();
    return low | (static_cast<std::uint32_t>(Byte()) << 8);
  }
  std::uint32_t Word32() {
    const std::uint32_t low = Word16();
    return low | (Word16() << 16);
  }
  // Up to count bytes (fewer at the end).
  std::span<const std::uint8_t> Take(std::size_t count) {
    const std::size_t n = std::min(count, data_.size() - std::min(pos_, data_.size()));
    const auto taken = data_.subspan(std::min(pos_, data_.size()), n);
    pos_ += n;
    return taken;
  }
  std::span<const std::uint8_t> Rest() { return Take(data_.size()); }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

void PutWord16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutWord32(Bytes& out, std::uint32_t value) {
  PutWord16(out, value & 0xFFFF);
  PutWord16(out, value >> 16);
}

void Append(Bytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

Faults FaultsOf(std::uint8_t bits) {
  Faults f;
  f.failOpen = (bits & 1) != 0;
  f.failReadNumber = (bits >> 1) & 3;
  f.failSeekNumber = (bits >> 3) & 3;
  return f;
}

std::uint8_t BitsOf(const Faults& f) {
  return static_cast<std::uint8_t>((f.failOpen ? 1 : 0) | ((f.failReadNumber & 3) << 1) |
                                   ((f.failSeekNumber & 3) << 3));
}

}  // namespace

Md5PiecesInput DecodeMd5Pieces(std::span<const std::uint8_t> data) {
  Reader in(data);
  Md5PiecesInput input;
  if (in.AtEnd()) return input;
  const auto plan = in.Take(1 + in.Byte() % kMaxPlan);
  input.plan.assign(plan.begin(), plan.end());
  const auto rest = in.Rest();
  input.message.assign(rest.begin(), rest.end());
  return input;
}

Bytes Encode(const Md5PiecesInput& input) {
  if (input.plan.empty() || input.plan.size() > kMaxPlan) throw std::invalid_argument("a plan holds 1 to 8 sizes");
  Bytes out{static_cast<std::uint8_t>(input.plan.size() - 1)};
  Append(out, input.plan);
  Append(out, input.message);
  return out;
}

std::uint32_t PieceSize(std::uint8_t planByte) {
  return planByte < kFirstBlockPieceByte ? planByte : (planByte - kFirstBlockPieceByte + 1u) * 64u;
}

ImageFileInput DecodeImageFile(std::span<const std::uint8_t> data) {
  Reader in(data);
  ImageFileInput input;
  input.kind = in.Byte() % 9;
  const std::uint8_t flags = in.Byte();
  input.newLcdPanel = (flags & 1) != 0;
  input.faults = FaultsOf(static_cast<std::uint8_t>(flags >> 1));
  input.length = in.Word32();
  const auto rest = in.Rest();
  input.bytes.assign(rest.begin(), rest.end());
  return input;
}

Bytes Encode(const ImageFileInput& input) {
  Bytes out;
  out.push_back(static_cast<std::uint8_t>(input.kind));
  out.push_back(static_cast<std::uint8_t>((input.newLcdPanel ? 1 : 0) | (BitsOf(input.faults) << 1)));
  PutWord32(out, input.length);
  Append(out, input.bytes);
  return out;
}

PackageInput DecodePackage(std::span<const std::uint8_t> data) {
  Reader in(data);
  PackageInput input;
  const std::uint8_t flags = in.Byte();
  input.quiet = (flags & 1) != 0;
  input.newLcdPanel = (flags & 2) != 0;
  input.faults = FaultsOf(static_cast<std::uint8_t>(flags >> 2));
  const auto rest = in.Rest();
  input.bytes.assign(rest.begin(), rest.end());
  return input;
}

Bytes Encode(const PackageInput& input) {
  Bytes out;
  out.push_back(
      static_cast<std::uint8_t>((input.quiet ? 1 : 0) | (input.newLcdPanel ? 2 : 0) | (BitsOf(input.faults) << 2)));
  Append(out, input.bytes);
  return out;
}

InfoTextInput DecodeInfoText(std::span<const std::uint8_t> data) {
  Reader in(data);
  InfoTextInput input;
  const std::uint8_t flags = in.Byte();
  input.packageInfoLoaded = (flags & 1) != 0;
  input.sbootNamed = (flags & 2) != 0;
  input.ebootNamed = (flags & 4) != 0;
  input.nkNamed = (flags & 8) != 0;
  input.presence = in.Byte();
  const auto blocks = in.Take(kInfoTextBlocks * kBlockBytes);
  input.blocks.assign(blocks.begin(), blocks.end());
  return input;
}

Bytes Encode(const InfoTextInput& input) {
  Bytes out;
  out.push_back(static_cast<std::uint8_t>((input.packageInfoLoaded ? 1 : 0) | (input.sbootNamed ? 2 : 0) |
                                          (input.ebootNamed ? 4 : 0) | (input.nkNamed ? 8 : 0)));
  out.push_back(input.presence);
  Append(out, std::span(input.blocks).first(std::min(input.blocks.size(), kInfoTextBlocks * kBlockBytes)));
  return out;
}

ScanInput DecodeScan(std::span<const std::uint8_t> data) {
  Reader in(data);
  ScanInput input;
  const std::uint8_t flags = in.Byte();
  input.quiet = (flags & 1) != 0;
  input.newLcdPanel = (flags & 2) != 0;
  const auto name = in.Take(in.Byte());
  input.packageName.assign(name.begin(), name.end());
  while (!in.AtEnd()) {
    ScanInput::Entry entry;
    const std::uint8_t where = in.Byte();
    entry.inRoot = (where & 1) != 0;
    const auto nameBytes = in.Take(in.Byte());
    if ((where & 2) != 0) {
      for (std::size_t i = 0; i + 1 < nameBytes.size(); i += 2) {
        entry.name.push_back(static_cast<char16_t>(common::ReadLe16(nameBytes, i).value_or(0)));
      }
    } else {
      entry.name.assign(nameBytes.begin(), nameBytes.end());
    }
    entry.length = in.Word32();
    const auto bytes = in.Take(in.Word16());
    entry.bytes.assign(bytes.begin(), bytes.end());
    input.entries.push_back(std::move(entry));
  }
  return input;
}

Bytes Encode(const ScanInput& input) {
  if (input.packageName.size() > 0xFF) throw std::invalid_argument("package name longer than 255 bytes");
  Bytes out;
  out.push_back(static_cast<std::uint8_t>((input.quiet ? 1 : 0) | (input.newLcdPanel ? 2 : 0)));
  out.push_back(static_cast<std::uint8_t>(input.packageName.size()));
  out.insert(out.end(), input.packageName.begin(), input.packageName.end());
  for (const ScanInput::Entry& entry : input.entries) {
    const bool wide = std::any_of(entry.name.begin(), entry.name.end(), [](char16_t c) { return c > 0xFF; });
    Bytes name;
    for (const char16_t c : entry.name) {
      name.push_back(static_cast<std::uint8_t>(c));
      if (wide) name.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    if (name.size() > 0xFF) throw std::invalid_argument("entry name longer than 255 bytes");
    if (entry.bytes.size() > 0xFFFF) throw std::invalid_argument("entry holds more than 65535 bytes");
    out.push_back(static_cast<std::uint8_t>((entry.inRoot ? 1 : 0) | (wide ? 2 : 0)));
    out.push_back(static_cast<std::uint8_t>(name.size()));
    Append(out, name);
    PutWord32(out, entry.length);
    PutWord16(out, static_cast<std::uint32_t>(entry.bytes.size()));
    Append(out, entry.bytes);
  }
  return out;
}

}  // namespace fuzzing
