/*
 * Implements fwimage inspect: it prints what FirmLoader reads from an image or package file, then
 * runs FirmLoader's own validation on it. Inspect checks the operand and derives the image kind
 * from --kind or from the file name. It then loads any --key files into a policy that requires
 * signatures and opens the file through InputFile. After that it calls PrintFields, then Validate,
 * whose result becomes the exit status. Failed reads inside PrintFields travel as ReadError and
 * end as refused input. Cryptography failures are caught only in InspectCommand.
 */
#include "tools/fwimage/inspect_command.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>

#include "common/le_bytes.h"
#include "common/text_format.h"
#include "fwimage/firmloader_state.h"
#include "fwimage/format.h"
#include "fwimage/image_info_block.h"
#include "fwimage/image_scan.h"
#include "fwimage/image_validation.h"
#include "fwimage/package_validation.h"
#include "fwimage/signature_policy.h"
#include "platform/crypto/crypto_error.h"
#include "platform/device/debug_output.h"
#include "platform/device/device_file_system_posix.h"
#include "platform/device/device_name_match.h"
#include "platform/device/device_shared_args.h"
#include "tools/fwimage/cli_arguments.h"
#include "tools/fwimage/exit_status.h"
#include "tools/fwimage/input_file.h"
#include "tools/fwimage/key_files.h"
#include "tools/fwimage/messages.h"
#include "tools/fwimage/signature_commands.h"

namespace fwtool {
namespace {

namespace fs = std::filesystem;
using common::Hex32;
using common::Quoted;

// Inspect reads --kind, --revision and --key as values and checks --new-lcd and --help only for
// their presence. --key is read with All, so every occurrence counts.
constexpr std::array<OptionDef, 5> kInspectOptions{{
    {"help", false},
    {"kind", true},
    {"revision", true},
    {"new-lcd", false},
    {"key", true},
}};

// A read of the file being inspected failed: the system's reason.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name is padded to 12 columns and followed by the field's byte offset. Text returning the
// full width means no NUL ended the text inside the field, and the line says so.
void PrintText(std::ostream& out, const char* indent, const firmloader::ImageInfoBlock& block, const char* name,
               firmloader::BlockTextField field) {
  const std::string_view text = block.Text(field);
  out << indent << std::left << std::setw(12) << name << std::right << " @" << field.offset << ": " << Quoted(text);
  if (text.size() == field.width) out << " (no NUL inside its " << field.width << " bytes)";
  out << "\n";
}

void PrintBlock(std::ostream& out, const char* indent, const firmloader::ImageInfoBlock& b) {
  // Year, month and day are printed as they are stored. Only the month is checked, and an invalid
  // month marks the whole date as absent.
  auto date = [&](const char* name, std::int32_t y, std::uint32_t m, std::int32_t d) {
    out << indent << std::left << std::setw(12) << name << std::right << ": year " << y << ", month " << m << ", day "
        << d << (firmloader::IsValidMonth(m) ? "" : " (no date)") << "\n";
  };
  date("OS date", b.osYear(), b.osMonth(), b.osDay());
  date("EBOOT date", b.ebootYear(), b.ebootMonth(), b.ebootDay());
  date("SBOOT date", b.sbootYear(), b.sbootMonth(), b.sbootDay());
  namespace l = firmloader::block_layout;
  PrintText(out, indent, b, "hwRevision", l::kHwRevision);
  PrintText(out, indent, b, "osMinor", l::kOsMinor);
  PrintText(out, indent, b, "ebootMinor", l::kEbootMinor);
  PrintText(out, indent, b, "sbootMinor", l::kSbootMinor);
  PrintText(out, indent, b, "osSuffix", l::kOsSuffix);
  PrintText(out, indent, b, "sbootSuffix", l::kSbootSuffix);
  PrintText(out, indent, b, "ebootSuffix", l::kEbootSuffix);
  PrintText(out, indent, b, "magic", l::kMagic);
  // The magic is compared with kImageMagic. Revision and display-panel compatibility are judged by
  // FirmLoader's own predicates, not here.
  out << indent << "magic ok    : " << (b.TextEquals(l::kMagic, firmloader::kImageMagic) ? "yes" : "no") << "\n";
  out << indent << "revision    : " << (firmloader::IsAcceptedRevision(b) ? "accepted" : "not accepted") << "\n";
  out << indent << "new LCD ok  : " << (firmloader::IsNewLcdCompatible(b) ? "yes" : "no") << "\n";
}

// The bits of a validation result, joined as in the source: "CHK_FOREIGN | CHK_NEWLCD".
std::string ResultNames(std::uint8_t r) {
  std::string joined;
  // A separator goes only between names, so one bit gives one bare name and no bits give an empty
  // string.
  for (const std::string& name : firmloader::ResultBitNames(r)) joined += (joined.empty() ? "" : " | ") + name;
  return joined;
}

// The image kind a file name gets from the scan's patterns (validated ones first); nothing when none.
std::optional<firmloader::ImageKind> KindOfName(const std::u16string& name) {
  // Kinds are tried in kKindsByPriority order and the first matching pattern wins. A name that
  // fits two patterns gets the earlier kind.
  for (const firmloader::ImageKind kind : firmloader::kKindsByPriority) {
    if (platform::DeviceNameMatches(firmloader::PatternOfKind(kind), name)) return kind;
  }
  return std::nullopt;
}

firmloader::ImageKind ParseKind(const std::string& text) {
  using firmloader::ImageKind;
  if (text == "sboot") return ImageKind::sboot;
  if (text == "eboot") return ImageKind::eboot;
  if (text == "nk") return ImageKind::flashImage;
  if (text == "package") return ImageKind::package;
  // Only four kinds have names. Any other text must be a kind number no greater than
  // kImageKindCount - 1, which ParseNumber enforces.
  const auto n = ParseNumber("--kind", text, firmloader::kImageKindCount - 1);
  return firmloader::KindOfNumber(static_cast<int>(n));
}

// The word at `at`; bytes the file did not deliver count as 0, as they stay in FirmLoader's buffer.
std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::array<std::uint8_t, 4> word{};
  // If only two bytes b0 and b1 remain at `at`, the word is built from {b0, b1, 0, 0}, so Le32
  // gives b0 + b1 * 256.
  for (std::size_t i = 0; i < word.size() && at + i < bytes.size(); ++i) word[i] = bytes[at + i];
  return common::Le32(word);
}

// Reads count bytes at offset (fewer at the end of the file); throws ReadError.
std::vector<std::uint8_t> ReadAt(const InputFile& in, std::uint64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::string error;
  const std::optional<std::size_t> got = in.ReadAt(offset, bytes, error);
  if (!got) throw ReadError(error);
  // The vector is cut to the count read, so callers detect a read that stopped at the end of the
  // file by its size.
  bytes.resize(*got);
  return bytes;
}

firmloader::ImageInfoBlock BlockFrom(const std::vector<std::uint8_t>& bytes) {
  firmloader::ImageInfoBlock block;
  // Only the bytes read are copied. The rest of the block keeps whatever a default-constructed
  // ImageInfoBlock holds.
  std::copy_n(bytes.begin(), std::min(bytes.size(), block.bytes.size()), block.bytes.begin());
  return block;
}

// What FirmLoader reads from the file, field by field; throws ReadError.
void PrintFields(const InputFile& in, const fs::path& file, firmloader::ImageKind kind, std::ostream& out) {
  const std::uint64_t length = in.Length();
  out << "file        : " << Shown(file.string()) << "\n";
  // The cast keeps the low 32 bits, which is the length FirmLoader takes. A file of 4 GiB + 5
  // bytes shows 5.
  out << "length      : " << length << " (FirmLoader reads " << static_cast<std::uint32_t>(length) << ")\n";
  out << "kind        : " << firmloader::KindNumber(kind) << " (" << platform::ToUtf8(firmloader::PatternOfKind(kind))
      << ")\n";

  if (kind == firmloader::ImageKind::package) {
    namespace pl = firmloader::package_layout;
    const std::vector<std::uint8_t> header = ReadAt(in, 0, firmloader::kPackageHeaderSize);
    out << "header      : " << header.size() << " of 48 bytes read\n";
    const std::pair<const char*, std::size_t> parts[] = {
        {"SBOOT", pl::kSbootOffset}, {"EBOOT", pl::kEbootOffset}, {"NK", pl::kNkOffset}};
    bool beyondEnd = false;
    for (const auto& [partName, at] : parts) {
      // Each part's offset is a little-endian word at a fixed place in the header. A header cut
      // short yields zeros there, which read as an absent part.
      const std::uint32_t offset = Word(header, at);
      out << partName << " part offset @" << at << ": " << Hex32(offset);
      if (offset == 0) {
        out << " (absent)\n";
        continue;
      }
      // The sum is kept in 32 bits, so an offset near 0xFFFFFFFF wraps around to a small position,
      // as it would on the device.
      const std::uint32_t blockAt = offset + pl::kBlockInPart;  // 32-bit sum, as FirmLoader takes it
      out << ", block at " << Hex32(blockAt) << "\n";
      // Blocks at or above 0x80000000 are reported and not read.
      if (blockAt >= 0x80000000u) {
        out << "  (the device cannot position there)\n";
        continue;
      }
      const std::vector<std::uint8_t> bytes = ReadAt(in, blockAt, firmloader::kImageInfoBlockSize);
      out << "  block bytes read: " << bytes.size() << " of 880\n";
      // A short read is still printed from the bytes that were read, and it is flagged once for
      // all parts after the loop.
      if (bytes.size() < firmloader::kImageInfoBlockSize) beyondEnd = true;
      PrintBlock(out, "  ", BlockFrom(bytes));
    }
    if (beyondEnd) out << "note        : parts beyond the end of the file\n";
  } else {
    namespace il = firmloader::image_layout;
    // The 12 bytes hold three words: the signature at +0, the TOC address at +4 and the TOC offset
    // at +8, which are the @64, @68 and @72 fields printed below.
    const std::vector<std::uint8_t> words = ReadAt(in, il::kRomSignature, 12);
    const std::uint32_t signature = Word(words, 0);
    out << "signature @64  : " << Hex32(signature)
        << (signature == il::kRomSignatureValue ? " (ECEC)" : " (not the ROM signature 0x43454345)") << "\n";
    out << "TOC address @68: " << Hex32(Word(words, 4)) << "\n";
    out << "TOC offset @72 : " << Hex32(Word(words, 8)) << "\n";
    // LimitsOfKind returns null for kinds without limits.
    if (const firmloader::ImageLimits* limits = firmloader::LimitsOfKind(kind)) {
      out << "limits         : size " << limits->minSize << ".." << limits->maxSize << ", TOC offset "
          << Hex32(limits->minTocOffset) << ".." << Hex32(limits->maxTocOffset) << ", TOC address "
          << Hex32(limits->minTocAddress) << ".." << Hex32(limits->maxTocAddress) << "\n";
    } else {
      out << "limits         : none for this kind\n";
    }
    const std::vector<std::uint8_t> bytes = ReadAt(in, il::kInfoBlock, firmloader::kImageInfoBlockSize);
    out << "block @256 bytes read: " << bytes.size() << " of 880\n";
    PrintBlock(out, "  ", BlockFrom(bytes));
  }
}

// The keys of inspect --key, as a device that trusts them holds them.
struct TrustedBy {
  firmloader::SignaturePolicy policy;
  std::map<std::string, std::string> fileOf;  // fingerprint -> key file, for the report
};

// FirmLoader's own validation of the file, in its folder as the storage card, with
// its debug lines; with keys, as on a device that requires signatures. The exit status.
int Validate(const fs::path& file, const std::u16string& name, firmloader::ImageKind kind, const std::string& revision,
             bool newLcd, const TrustedBy* keys, std::ostream& out) {
  // A fresh state for each run. Only the hwRevision field of CurrentImageInfo is written, and only
  // when --revision was given. Inspect keeps the text shorter than the field, so the field's last
  // byte stays as the state set it.
  firmloader::FirmLoaderState state;
  if (!revision.empty()) {
    std::copy(revision.begin(), revision.end(),
              state.CurrentImageInfo.bytes.begin() + firmloader::block_layout::kHwRevision.offset);
  }
  // Both roots are the file's own folder, so the storage-card path built from the name below
  // reaches this file.
  platform::PosixDeviceFileSystem files(file.parent_path(), file.parent_path());
  platform::RecordingDebugOutput log;
  // The new-panel choice is passed as shared argument 1 or 0.
  platform::FixedSharedArgs sharedArgs(newLcd ? 1u : 0u, "");
  firmloader::FirmLoaderContext ctx{state, files, log, sharedArgs};
  // The policy is passed only when --key was given.
  ctx.signatures = keys != nullptr ? &keys->policy : nullptr;
  crypto::SignatureVerdict signature;
  // The name is appended directly to the storage-card folder, which is why Inspect refuses names
  // containing a backslash.
  const std::u16string devicePath = std::u16string(firmloader::kStorageCardFolder) + name;
  std::uint8_t result;
  if (kind == firmloader::ImageKind::package) {
    result = firmloader::CheckPFUImageFile(ctx, devicePath, state.NewSbootInfo, state.NewEbootInfo, state.NewNkInfo,
                                           state.ImagePresence, nullptr, &signature);
  } else {
    firmloader::ImageInfoBlock iplBlock;  // IPL kinds have no instance of their own
    const int number = firmloader::KindNumber(kind);
    // The kind number selects the slot: 0–1 go to NewSbootInfo, 2–3 to NewEbootInfo, 4–5 to the
    // local iplBlock, and anything higher to NewNkInfo. Kind 3, for example, fills NewEbootInfo.
    firmloader::ImageInfoBlock& slot = number <= 1   ? state.NewSbootInfo
                                       : number <= 3 ? state.NewEbootInfo
                                       : number <= 5 ? iplBlock
                                                     : state.NewNkInfo;
    result = firmloader::CheckImageFile(ctx, kind, devicePath, slot, state.CurrentImageInfo, nullptr, &signature);
  }
  out << "device      : revision " << (revision.empty() ? "(not given)" : revision) << ", new display panel "
      << (newLcd ? "yes" : "no") << "\n";
  out << "validation  : " << (kind == firmloader::ImageKind::package ? "CheckPFUImageFile" : "CheckImageFile") << " as "
      << Shown(platform::ToUtf8(devicePath)) << "\n";
  // Trailing CR and LF are stripped because each logged line gets its own "\n" here.
  for (const std::u16string& line : log.lines) {
    std::string text = platform::ToUtf8(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    out << "  log: " << Shown(text) << "\n";
  }
  if (kind == firmloader::ImageKind::package) {
    // Presence is printed both as the raw value and as one flag each for SBOOT, EBOOT and NK.
    out << "presence    : " << state.ImagePresence << " (SBOOT "
        << ((state.ImagePresence & firmloader::PRESENT_SBOOT) ? 1 : 0) << ", EBOOT "
        << ((state.ImagePresence & firmloader::PRESENT_EBOOT) ? 1 : 0) << ", NK "
        << ((state.ImagePresence & firmloader::PRESENT_NK) ? 1 : 0) << ")\n";
  }
  // ErrorText is printed only when FirmLoader set one.
  const std::u16string_view errorText = firmloader::WideView(state.ErrorText);
  if (!errorText.empty()) out << "ErrorText   : " << Shown(platform::ToUtf8(errorText)) << "\n";
  if (keys != nullptr) out << "signature   : " << VerdictText(signature, keys->fileOf) << "\n";
  std::ostringstream bits;
  // Two hex digits, zero-padded: a result of 5 prints as 0x05.
  bits << "0x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(result);
  out << "result      : " << bits.str() << " " << ResultNames(result)
      << (result == firmloader::CHK_OK ? " (accepted)" : " (refused)") << "\n";
  // An accepted package gets a note listing every revision in AcceptedRevisions, each quoted and
  // joined with "or".
  if (kind == firmloader::ImageKind::package && result == firmloader::CHK_OK) {
    std::string revisions;
    for (const std::string_view revision : firmloader::AcceptedRevisions) {
      revisions += (revisions.empty() ? "\"" : " or \"") + std::string(revision) + "\"";
    }
    out << "note        : the scan then needs hwRevision " << revisions
        << " in all three blocks, an SBOOT part included\n";
  }
  // Only CHK_OK maps to success. Any other result bit means the file was refused by validation.
  return result == firmloader::CHK_OK ? kExitSuccess : kExitRefusedByValidation;
}

// fwimage inspect FILE, the platform's failures not caught.
int Inspect(const Options& o, std::ostream& out, std::ostream& err) {
  // Exactly one operand is allowed.
  if (o.positional.empty()) throw UsageError("missing file operand");
  if (o.positional.size() > 1) throw UsageError("extra operand '" + Shown(o.positional[1]) + "'");
  std::error_code cwdError;
  // The path is made absolute so that parent_path is a real folder even for a bare file name.
  const fs::path file = fs::absolute(o.positional[0], cwdError);
  if (cwdError)
    return Fail(err, kExitRefusedInput, "cannot read " + Shown(o.positional[0]) + ": " + cwdError.message());
  std::u16string name;
  // The name must convert to UTF-16, be nonempty and contain no backslash before it is used as a
  // device file name.
  if (!platform::FromUtf8(file.filename().string(), name) || name.empty() || name.find(u'\\') != std::u16string::npos) {
    return Fail(err, kExitRefusedInput, Shown(file.string()) + ": the name cannot be a device file name");
  }
  const std::optional<firmloader::ImageKind> named =
      o.Has("--kind") ? ParseKind(o.values.at("--kind")) : KindOfName(name);
  if (!named) throw UsageError("the name matches no image pattern; give --kind");
  const firmloader::ImageKind kind = *named;
  const bool newLcd = o.Has("--new-lcd");
  const std::string revision = o.Has("--revision") ? o.values.at("--revision") : "";
  // At least one byte of the field must stay after the text, so a text of width - 1 bytes is the
  // longest accepted.
  if (revision.size() >= firmloader::block_layout::kHwRevision.width) throw UsageError("--revision: text too long");

  std::string error;
  std::optional<TrustedBy> keys;
  if (o.Has("--key")) {
    std::optional<KeyRing> ring = LoadPublicKeys(o.All("--key"), error);
    if (!ring) return Fail(err, kExitRefusedInput, error);
    keys.emplace();
    // Setting required makes the device model demand a signature.
    keys->policy.required = true;
    keys->policy.keys = std::move(ring->keys);
    keys->fileOf = std::move(ring->fileOf);
  }

  // Only a regular file is opened: a pipe or a device would block or never end.
  InputFile in;
  // The file is opened and checked here once. All of PrintFields reads through this descriptor,
  // while Validate reaches the file again by its name.
  if (!in.Open(file.string(), error))
    return Fail(err, kExitRefusedInput, "cannot read " + Shown(file.string()) + ": " + error);
  try {
    PrintFields(in, file, kind, out);
  } catch (const ReadError& e) {
    return Fail(err, kExitRefusedInput, "cannot read " + Shown(file.string()) + ": " + e.what());
  }
  // Validate receives a pointer into the optional, or null when no keys were given.
  return Validate(file, name, kind, revision, newLcd, keys ? &*keys : nullptr, out);
}

}  // namespace

// The option table for the inspect command.
std::span<const OptionDef> InspectOptionDefs() { return kInspectOptions; }

// Only CryptoError is caught here, and it becomes an output-failure exit. UsageError goes to the
// caller.
int InspectCommand(const Options& o, std::ostream& out, std::ostream& err) {
  try {
    return Inspect(o, out, err);
  } catch (const crypto::CryptoError& e) {
    return Fail(err, kExitOutput, std::string("the system's cryptography failed: ") + e.what());
  }
}

}  // namespace fwtool
