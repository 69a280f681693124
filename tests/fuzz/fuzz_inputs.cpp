/*
 * Turns raw fuzz input bytes into each target's structured input, and structured seeds back into
 * bytes. Each Decode function reads its fields in a fixed order through Reader, which yields zeros
 * past the end, so any byte string decodes without error. Each Encode writes the same fields in
 * the same order with the same length prefixes. Flag bytes pack booleans and a Faults value;
 * FaultsOf and BitsOf convert between Faults and five bits. Encode throws std::invalid_argument
 * when a field is longer than its length prefix can state.
 */
#include "tests/fuzz/fuzz_inputs.h"
#include "common/le_bytes.h"
#include "tests/fuzz/auditor_test_keys.h"

#include <algorithm>
#include <stdexcept>

namespace fuzzing {
namespace {

// Size of one information block; DecodeInfoText keeps at most four of them, 3520 bytes.
constexpr std::size_t kBlockBytes = 880;
constexpr std::size_t kInfoTextBlocks = 4;
// Most sizes a Md5PiecesInput plan holds; the plan's count byte is read modulo this.
constexpr std::size_t kMaxPlan = 8;
// Plan bytes from this value up stand for whole 64-byte blocks rather than byte counts (see
// PieceSize).
constexpr std::uint8_t kFirstBlockPieceByte = 192;

// Reads the input front to back; past its end every byte reads as zero.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
  bool AtEnd() const { return pos_ >= data_.size(); }
  // Past the end it returns 0 without moving, so every later field of a short input reads as zero.
  std::uint8_t Byte() { return pos_ < data_.size() ? data_[pos_++] : 0; }
  std::uint32_t Word16() {
    const std::uint32_t low = Byte();
    return low | (static_cast<std::uint32_t>(Byte()) << 8);
  }
  std::uint32_t Word32() {
    const std::uint32_t low = Word16();
    // Bytes 01 02 03 04 read as 0x04030201.
    return low | (Word16() << 16);
  }
  // Up to count bytes (fewer at the end).
  std::span<const std::uint8_t> Take(std::size_t count) {
    // The count is clipped to what remains, so a length prefix larger than the rest yields just
    // the rest and leaves the reader at the end.
    const std::size_t n = std::min(count, data_.size() - std::min(pos_, data_.size()));
    const auto taken = data_.subspan(std::min(pos_, data_.size()), n);
    pos_ += n;
    return taken;
  }
  // Asking for the whole input's size always reaches the end, whatever was read before.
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
  // Low half first, so the four bytes are little-endian, as Reader::Word32 reads them.
  PutWord16(out, value & 0xFFFF);
  PutWord16(out, value >> 16);
}

void Append(Bytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Bit 0 sets failOpen, bits 1-2 give failReadNumber and bits 3-4 failSeekNumber, each 0 to 3;
// higher bits are ignored. 0x1B gives failOpen, read number 1 and seek number 3.
Faults FaultsOf(std::uint8_t bits) {
  Faults f;
  f.failOpen = (bits & 1) != 0;
  f.failReadNumber = (bits >> 1) & 3;
  f.failSeekNumber = (bits >> 3) & 3;
  return f;
}

// Masks each number to two bits so a larger value cannot spill into the next field; for bits below
// 0x20 it undoes FaultsOf.
std::uint8_t BitsOf(const Faults& f) {
  return static_cast<std::uint8_t>((f.failOpen ? 1 : 0) | ((f.failReadNumber & 3) << 1) |
                                   ((f.failSeekNumber & 3) << 3));
}

// One card or root entry: where (bit 0 root, bit 1 name as UTF-16LE units, higher bits the
// caller's), name length (byte) and the name, declared length (LE 32), bytes held (LE 16).
ScanInput::Entry DecodeEntry(Reader& in, std::uint8_t* where = nullptr) {
  ScanInput::Entry entry;
  const std::uint8_t bits = in.Byte();
  if (where != nullptr) *where = bits;
  entry.inRoot = (bits & 1) != 0;
  // The name's length is one byte, so a name holds at most 255 bytes.
  const auto nameBytes = in.Take(in.Byte());
  if ((bits & 2) != 0) {
    // Each pair of bytes becomes one unit; an odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < nameBytes.size(); i += 2) {
      entry.name.push_back(static_cast<char16_t>(common::ReadLe16(nameBytes, i).value_or(0)));
    }
  } else {
    entry.name.assign(nameBytes.begin(), nameBytes.end());
  }
  // The declared length is stored apart from the bytes held, so an entry can claim more or fewer
  // bytes than it carries.
  entry.length = in.Word32();
  const auto bytes = in.Take(in.Word16());
  entry.bytes.assign(bytes.begin(), bytes.end());
  return entry;
}

void EncodeEntry(Bytes& out, const ScanInput::Entry& entry, std::uint8_t extraBits) {
  // A name takes one byte per unit unless some unit is above 0xFF; then every unit takes two
  // bytes, and bit 1 tells DecodeEntry which form follows.
  const bool wide = std::any_of(entry.name.begin(), entry.name.end(), [](char16_t c) { return c > 0xFF; });
  Bytes name;
  for (const char16_t c : entry.name) {
    name.push_back(static_cast<std::uint8_t>(c));
    if (wide) name.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  if (name.size() > 0xFF) throw std::invalid_argument("entry name longer than 255 bytes");
  if (entry.bytes.size() > 0xFFFF) throw std::invalid_argument("entry holds more than 65535 bytes");
  // extraBits is ORed in unchecked, so callers keep to bits 2 and up.
  out.push_back(static_cast<std::uint8_t>((entry.inRoot ? 1 : 0) | (wide ? 2 : 0) | extraBits));
  out.push_back(static_cast<std::uint8_t>(name.size()));
  Append(out, name);
  PutWord32(out, entry.length);
  PutWord16(out, static_cast<std::uint32_t>(entry.bytes.size()));
  Append(out, entry.bytes);
}

}  // namespace

Md5PiecesInput DecodeMd5Pieces(std::span<const std::uint8_t> data) {
  Reader in(data);
  Md5PiecesInput input;
  // An empty input returns a default-constructed input.
  if (in.AtEnd()) return input;
  // A first byte b gives a plan of 1 + b % 8 sizes (10 gives three), or fewer if the input ends
  // first; everything after the plan is the message.
  const auto plan = in.Take(1 + in.Byte() % kMaxPlan);
  input.plan.assign(plan.begin(), plan.end());
  const auto rest = in.Rest();
  input.message.assign(rest.begin(), rest.end());
  return input;
}

Bytes Encode(const Md5PiecesInput& input) {
  if (input.plan.empty() || input.plan.size() > kMaxPlan) throw std::invalid_argument("a plan holds 1 to 8 sizes");
  // Writes size - 1, which the decoder's 1 + b % 8 turns back into the size.
  Bytes out{static_cast<std::uint8_t>(input.plan.size() - 1)};
  Append(out, input.plan);
  Append(out, input.message);
  return out;
}

std::uint32_t PieceSize(std::uint8_t planByte) {
  // Bytes below 192 are byte counts from 0 to 191; 192 and up count blocks, so 192 gives 64 and
  // 255 gives 4096.
  return planByte < kFirstBlockPieceByte ? planByte : (planByte - kFirstBlockPieceByte + 1u) * 64u;
}

ImageFileInput DecodeImageFile(std::span<const std::uint8_t> data) {
  Reader in(data);
  ImageFileInput input;
  // Taken modulo 9, so any byte picks one of nine kinds.
  input.kind = in.Byte() % 9;
  const std::uint8_t flags = in.Byte();
  input.newLcdPanel = (flags & 1) != 0;
  // FaultsOf keeps five bits, so bits 1-5 of the flags byte choose the faults and bits 6-7 are
  // ignored.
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
  // Here the faults take bits 2-6 of the flags byte; bit 7 is ignored.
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
  // presence is the whole second byte, passed on as it is.
  input.presence = in.Byte();
  // At most four blocks; on a shorter input it takes what remains.
  const auto blocks = in.Take(kInfoTextBlocks * kBlockBytes);
  input.blocks.assign(blocks.begin(), blocks.end());
  return input;
}

Bytes Encode(const InfoTextInput& input) {
  Bytes out;
  out.push_back(static_cast<std::uint8_t>((input.packageInfoLoaded ? 1 : 0) | (input.sbootNamed ? 2 : 0) |
                                          (input.ebootNamed ? 4 : 0) | (input.nkNamed ? 8 : 0)));
  out.push_back(input.presence);
  // Blocks beyond four are cut off, since the decoder would not read them.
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
  while (!in.AtEnd()) input.entries.push_back(DecodeEntry(in));
  return input;
}

Bytes Encode(const ScanInput& input) {
  if (input.packageName.size() > 0xFF) throw std::invalid_argument("package name longer than 255 bytes");
  Bytes out;
  out.push_back(static_cast<std::uint8_t>((input.quiet ? 1 : 0) | (input.newLcdPanel ? 2 : 0)));
  out.push_back(static_cast<std::uint8_t>(input.packageName.size()));
  out.insert(out.end(), input.packageName.begin(), input.packageName.end());
  for (const ScanInput::Entry& entry : input.entries) EncodeEntry(out, entry, 0);
  return out;
}

FirmloaderRunInput DecodeFirmloaderRun(std::span<const std::uint8_t> data) {
  Reader in(data);
  FirmloaderRunInput input;
  const std::uint8_t flags = in.Byte();
  input.json = (flags & 1) != 0;
  input.dryRun = (flags & 2) != 0;
  input.start = (flags & 4) != 0;
  input.noRegion = (flags & 8) != 0;
  input.regionReadOnly = (flags & 0x10) != 0;
  input.mis1Present = (flags & 0x20) != 0;
  input.powerLogUnwritable = (flags & 0x40) != 0;
  input.restarting = (flags & 0x80) != 0;
  input.loseRegionAtCheck = in.Byte();
  input.faults = FaultsOf(in.Byte());
  // Each command-line unit is one byte, so only units up to 0xFF occur; Encode rejects wider ones
  // for the same reason.
  for (const std::uint8_t unit : in.Take(in.Byte())) input.commandLine.push_back(static_cast<char16_t>(unit));
  const auto actions = in.Take(in.Word16());
  input.actions.assign(actions.begin(), actions.end());
  const auto mis1 = in.Take(in.Word16());
  input.mis1.assign(mis1.begin(), mis1.end());
  // Up to 255 patches, each a 16-bit offset and up to 255 bytes; offsets are not checked against
  // any region size here.
  for (int patches = in.Byte(); patches > 0; --patches) {
    FirmloaderRunInput::Patch patch;
    patch.offset = static_cast<std::uint16_t>(in.Word16());
    const auto bytes = in.Take(in.Byte());
    patch.bytes.assign(bytes.begin(), bytes.end());
    input.region.push_back(std::move(patch));
  }
  while (!in.AtEnd()) {
    std::uint8_t where = 0;
    input.entries.push_back(DecodeEntry(in, &where));
    // Bit 4 gives kind 3 and takes precedence over bit 2 (kind 1) and bit 3 (kind 2); with none
    // set the kind is 0. The run fuzzer reads these kinds as key file, folder, unreadable and
    // regular.
    input.entryKinds.push_back((where & 0x10) != 0 ? 3 : (where & 4) != 0 ? 1 : (where & 8) != 0 ? 2 : 0);
  }
  return input;
}

Bytes Encode(const FirmloaderRunInput& input) {
  if (input.commandLine.size() > 0xFF) throw std::invalid_argument("command line longer than 255 units");
  if (input.actions.size() > 0xFFFF || input.mis1.size() > 0xFFFF) throw std::invalid_argument("too many bytes");
  if (input.region.size() > 0xFF) throw std::invalid_argument("more than 255 region patches");
  Bytes out;
  out.push_back(static_cast<std::uint8_t>((input.json ? 1 : 0) | (input.dryRun ? 2 : 0) | (input.start ? 4 : 0) |
                                          (input.noRegion ? 8 : 0) | (input.regionReadOnly ? 0x10 : 0) |
                                          (input.mis1Present ? 0x20 : 0) | (input.powerLogUnwritable ? 0x40 : 0) |
                                          (input.restarting ? 0x80 : 0)));
  out.push_back(static_cast<std::uint8_t>(input.loseRegionAtCheck));
  out.push_back(BitsOf(input.faults));
  out.push_back(static_cast<std::uint8_t>(input.commandLine.size()));
  for (const char16_t unit : input.commandLine) {
    if (unit > 0xFF) throw std::invalid_argument("command line beyond Latin-1");
    out.push_back(static_cast<std::uint8_t>(unit));
  }
  PutWord16(out, static_cast<std::uint32_t>(input.actions.size()));
  out.insert(out.end(), input.actions.begin(), input.actions.end());
  PutWord16(out, static_cast<std::uint32_t>(input.mis1.size()));
  Append(out, input.mis1);
  out.push_back(static_cast<std::uint8_t>(input.region.size()));
  for (const FirmloaderRunInput::Patch& patch : input.region) {
    if (patch.bytes.size() > 0xFF) throw std::invalid_argument("region patch longer than 255 bytes");
    PutWord16(out, patch.offset);
    out.push_back(static_cast<std::uint8_t>(patch.bytes.size()));
    Append(out, patch.bytes);
  }
  for (std::size_t i = 0; i < input.entries.size(); ++i) {
    // An entry past the end of entryKinds is written as kind 0.
    const std::uint8_t kind = i < input.entryKinds.size() ? input.entryKinds[i] : 0;
    // Maps each kind back to the bit DecodeFirmloaderRun tests for it.
    EncodeEntry(out, input.entries[i], static_cast<std::uint8_t>(kind == 3 ? 0x10 : kind == 1 ? 4 : kind == 2 ? 8 : 0));
  }
  return out;
}

AuditorRunInput DecodeAuditorRun(std::span<const std::uint8_t> data) {
  Reader in(data);
  AuditorRunInput input;
  while (!in.AtEnd()) {
    AuditorRunInput::Entry entry;
    // The kind byte is read modulo 8; a key record carries only an index byte, with no name or
    // bytes.
    entry.kind = in.Byte() % 8;
    if (entry.kind == kAuditorRunKeyKind) {
      // The index wraps modulo the key count: with two keys, 3 trusts key 1; a repeated index sets
      // the same bit again.
      input.trusted |= 1U << (in.Byte() % kAuditorTestKeyCount);
      continue;
    }
    const auto name = in.Take(in.Byte());
    entry.name.assign(name.begin(), name.end());
    const auto bytes = in.Take(in.Word16());
    entry.bytes.assign(bytes.begin(), bytes.end());
    input.entries.push_back(std::move(entry));
  }
  return input;
}

Bytes Encode(const AuditorRunInput& input) {
  Bytes out;
  for (const AuditorRunInput::Entry& entry : input.entries) {
    if (entry.name.size() > 0xFF) throw std::invalid_argument("entry name longer than 255 bytes");
    if (entry.bytes.size() > 0xFFFF) throw std::invalid_argument("entry holds more than 65535 bytes");
    out.push_back(static_cast<std::uint8_t>(entry.kind));
    out.push_back(static_cast<std::uint8_t>(entry.name.size()));
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    PutWord16(out, static_cast<std::uint32_t>(entry.bytes.size()));
    Append(out, entry.bytes);
  }
  // Trusted keys follow all entries as one two-byte record per set bit; bits at or above the key
  // count are not written.
  for (std::size_t key = 0; key < kAuditorTestKeyCount; ++key) {
    if ((input.trusted & (1U << key)) == 0) continue;
    out.push_back(kAuditorRunKeyKind);
    out.push_back(static_cast<std::uint8_t>(key));
  }
  return out;
}

}  // namespace fuzzing
