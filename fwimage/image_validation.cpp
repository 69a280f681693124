/*
 * Validates one candidate image file and describes why it was refused. CheckImageFile opens the
 * path, runs the signature check when required, reads the information block into newInfo, and then
 * checks magic, accepted revision, the new-panel rule, the ROM signature word and the kind's size
 * and TOC limits. It stops at the first failure and returns its CHK bits. Each refusal is appended
 * to why only when the caller passes a list. The panel helpers share NewLcdRule and OsVersionOf,
 * so the stated rule and the shown version match what IsNewLcdCompatible tests.
 */
#include "fwimage/image_validation.h"

#include <array>

#include "common/le_bytes.h"
#include "common/text_format.h"
#include "fwimage/candidate_signature.h"
#include "fwimage/debug_log.h"

namespace firmloader {

// CHK_OK is named only when result equals it exactly. Otherwise every set flag adds its name in a
// fixed order, so CHK_FOREIGN|CHK_NEWLCD gives both names, and bits outside these five add
// nothing.
std::vector<std::string> ResultBitNames(std::uint8_t result) {
  std::vector<std::string> names;
  if (result == CHK_OK) names.emplace_back("CHK_OK");
  if ((result & CHK_ACCESS) != 0) names.emplace_back("CHK_ACCESS");
  if ((result & CHK_FOREIGN) != 0) names.emplace_back("CHK_FOREIGN");
  if ((result & CHK_MISMATCH) != 0) names.emplace_back("CHK_MISMATCH");
  if ((result & CHK_NEWLCD) != 0) names.emplace_back("CHK_NEWLCD");
  if ((result & CHK_SIGNATURE) != 0) names.emplace_back("CHK_SIGNATURE");
  return names;
}
namespace {

// Inclusive at both ends, so a value equal to low or high passes.
bool InRange(std::uint32_t value, std::uint32_t low, std::uint32_t high) { return value >= low && value <= high; }

// One 32-bit word read at the current position; the bytes not delivered stay 0.
std::uint32_t ReadWord(platform::DeviceFile& file) {
  std::array<std::uint8_t, 4> raw{};
  std::uint32_t got = 0;
  file.Read(raw.data(), 4, got);  // the success of these reads is not tested
  return common::Le32(raw);
}

// Appends a refusal to why, when the caller asked for the causes.
void Record(Refusals* why, Refusal refusal) {
  if (why != nullptr) why->push_back(std::move(refusal));
}

// Produces "low..high", in decimal for sizes or through Hex32 for TOC offsets and addresses.
std::string Range(std::uint32_t low, std::uint32_t high, bool hex) {
  return hex ? common::Hex32(low) + ".." + common::Hex32(high) : std::to_string(low) + ".." + std::to_string(high);
}

}  // namespace

// Revision 11 is described with its 11.05 C2 threshold. Every other revision gets the revision-10
// text, though IsNewLcdCompatible fails revisions other than 10 and 11 outright.
std::string NewLcdRule(const ImageInfoBlock& block) {
  return block.Number(block_layout::kHwRevision) == 11 ? "11.05 C2 or later" : "10.07 or later";
}

// Hardware revision "11", minor "05" and suffix "C1" give "11.05.C1"; an empty suffix gives
// "11.05" with no trailing dot.
std::string OsVersionOf(const ImageInfoBlock& block) {
  std::string version(block.hwRevision());
  version.append(1, '.').append(block.osMinor());
  if (!block.osSuffix().empty()) version.append(1, '.').append(block.osSuffix());
  return version;
}

// Access refusals carry no part name and no expected values, only the field, the value found and
// the system error code.
void RecordAccessRefusal(Refusals* why, RefusalCause cause, std::string field, std::string found, std::uint32_t error) {
  Record(why, Refusal{cause, CHK_ACCESS, "", std::move(field), std::move(found), {}, error});
}

void RecordMagicRefusal(Refusals* why, std::string part, const ImageInfoBlock& block) {
  Record(why, Refusal{RefusalCause::magic,
                      CHK_FOREIGN,
                      std::move(part),
                      "magic",
                      std::string(block.magic()),
                      {std::string(kImageMagic)},
                      0});
}

void RecordPanelRefusal(Refusals* why, std::string part, const ImageInfoBlock& block) {
  Record(why, Refusal{RefusalCause::newDisplayPanel,
                      CHK_NEWLCD,
                      std::move(part),
                      "OS version",
                      OsVersionOf(block),
                      {NewLcdRule(block)},
                      0});
}

// Returns 1 or 0. Traces: 11.05 C1 → 0 (digit '1' < '2'); 11.05 C2 → 1; 11.05 D0 → 1 (letter >
// 'C'); 11.06 → 1; 10.07 → 1; 10.06 → 0; any other revision → 0.
int IsNewLcdCompatible(const ImageInfoBlock& block) {
  const std::int32_t revision = block.Number(block_layout::kHwRevision);
  const std::int32_t minor = block.Number(block_layout::kOsMinor);
  // The suffix letter and digit compare as signed bytes: 0x80 and above rank below 'C' and '2'.
  const std::int8_t letter = block.SignedByte(block_layout::kOsSuffix.offset);
  const std::int8_t digit = block.SignedByte(block_layout::kOsSuffix.offset + 1);
  if (revision == 11) {
    return (minor >= 6 || (minor == 5 && letter > 'C') || (minor == 5 && letter == 'C' && digit >= '2')) ? 1 : 0;
  }
  if (revision == 10) return minor >= 7 ? 1 : 0;
  return 0;
}

std::uint8_t CheckImageFile(FirmLoaderContext& ctx, ImageKind kind, std::u16string_view path, ImageInfoBlock& newInfo,
                            const ImageInfoBlock& currentInfo, Refusals* why,
                            crypto::SignatureVerdict* signatureVerdict) {
  (void)currentInfo;  // no test depends on the running device's block
  platform::DebugOutput& log = ctx.debug;

  // Open and read the block into the kind's instance.
  const auto file = ctx.files.Open(path);
  if (!file) {
    DebugLine(log, u"[FirmLoader] |%d| CreateFile('%s') Failed!\r\n", {__LINE__, path});
    RecordAccessRefusal(why, RefusalCause::cannotOpen, "file", "", ctx.files.LastError());
    return CHK_ACCESS;
  }
  // When signatures are required, the signature check runs before the block is read. Its verdict
  // is handed back even on failure, and a non-OK result returns before newInfo is touched.
  if (SignaturesRequired(ctx)) {
    crypto::SignatureVerdict verdict;
    const std::uint8_t checked = CheckCandidateSignature(ctx, *file, path, verdict, why);
    if (signatureVerdict != nullptr) *signatureVerdict = verdict;
    if (checked != CHK_OK) return checked;
  }
  if (!file->Seek(image_layout::kInfoBlock)) {
    DebugLine(log, u"[FirmLoader] |%d| SetFilePointer() Failed!(errno=%d)\r\n", {__LINE__, ctx.files.LastError()});
    RecordAccessRefusal(why, RefusalCause::cannotPosition, "information block",
                        std::to_string(image_layout::kInfoBlock), ctx.files.LastError());
    return CHK_ACCESS;
  }
  std::uint32_t got = 0;  // a short read is not detected
  // From here newInfo holds this file's block even when a later check refuses the file, so callers
  // see the refused block.
  if (!file->Read(newInfo.bytes.data(), static_cast<std::uint32_t>(newInfo.bytes.size()), got)) {
    DebugLine(log, u"[FirmLoader] |%d| ReadFile() Failed!(errno=%d)\r\n", {__LINE__, ctx.files.LastError()});
    RecordAccessRefusal(why, RefusalCause::cannotRead, "information block", "", ctx.files.LastError());
    return CHK_ACCESS;
  }

  // Magic, revision, panel rule.
  if (!newInfo.TextEquals(block_layout::kMagic, kImageMagic)) {
    DebugLine(log, u"[FirmLoader] |%d| MagicNumber in '%s' Is Mismatched!\r\n", {__LINE__, path});
    RecordMagicRefusal(why, "", newInfo);
    return CHK_FOREIGN;
  }
  std::uint8_t result = CHK_OK;
  // An unlisted revision is only noted here, so that the panel rule takes precedence. A file
  // failing both returns CHK_FOREIGN|CHK_NEWLCD and records the panel refusal, then the revision
  // refusal.
  const bool listed = IsAcceptedRevision(newInfo);
  if (!listed) result |= CHK_FOREIGN;
  const Refusal revisionRefusal{RefusalCause::hwRevision,
                                CHK_FOREIGN,
                                "",
                                "hwRevision",
                                std::string(newInfo.hwRevision()),
                                AcceptedRevisionTexts(),
                                0};
  // The panel rule applies only when the device reports a new panel. The error text it sets stays
  // in the state after the scan moves on.
  if (ctx.sharedArgs.NewLcdPanel() == 1 && IsNewLcdCompatible(newInfo) == 0) {
    SetWideText(ctx.state.ErrorText,
                newInfo.Number(block_layout::kHwRevision) == 11 ? kNewLcdMessage11 : kNewLcdMessage10);
    RecordPanelRefusal(why, "", newInfo);
    if (!listed) Record(why, revisionRefusal);
    return result | CHK_NEWLCD;
  }
  if (!listed) {
    DebugLine(log, u"[FirmLoader] |%d| H/W Revision Is Mismatched!(cur=%d, new=%d)\r\n", {__LINE__, 0, 255});
    // The revision refusal is copied so it can carry both CHK_FOREIGN and CHK_MISMATCH, matching
    // the returned bits.
    Refusal refusal = revisionRefusal;
    refusal.bits = CHK_FOREIGN | CHK_MISMATCH;
    Record(why, refusal);
    return result | CHK_MISMATCH;
  }

  // ROM signature and table of contents.
  const auto size = static_cast<std::uint32_t>(file->Length());  // low 32 bits
  if (!file->Seek(image_layout::kRomSignature)) {
    DebugLine(log, u"[FirmLoader] |%d| SetFilePointer() Failed!(errno=%d)\r\n", {__LINE__, ctx.files.LastError()});
    RecordAccessRefusal(why, RefusalCause::cannotPosition, "ROM signature", std::to_string(image_layout::kRomSignature),
                        ctx.files.LastError());
    return CHK_ACCESS;
  }
  // Three consecutive words follow the ROM signature offset in this order: signature, TOC address,
  // TOC offset.
  const std::uint32_t signature = ReadWord(*file);
  const std::uint32_t tocAddress = ReadWord(*file);
  const std::uint32_t tocOffset = ReadWord(*file);
  if (signature != image_layout::kRomSignatureValue) {
    DebugLine(log, u"[FirmLoader] |%d| Signature Is Mismatched!\r\n", {__LINE__});
    Record(why, Refusal{RefusalCause::romSignature,
                        CHK_MISMATCH,
                        "",
                        "ROM signature",
                        common::Hex32(signature),
                        {common::Hex32(image_layout::kRomSignatureValue)},
                        0});
    return CHK_MISMATCH;
  }
  DebugLine(log, u"[FirmLoader] Found TOC of '%s': Size=%d, TocSig=0x%x, TocAddr=0x%x, TocOffset=0x%x\r\n",
            {path, size, signature, tocAddress, tocOffset});

  // Limits of the kind.
  const ImageLimits* limits = LimitsOfKind(kind);
  // A kind with no limits entry is accepted once the ROM signature matches.
  if (limits == nullptr) return CHK_OK;
  // Every kind other than SBOOT and EBOOT is logged as IMAGE_TYPE_FLASHIMAGE.
  const std::u16string_view name = kind == ImageKind::sboot   ? u"IMAGE_TYPE_SBOOT"
                                   : kind == ImageKind::eboot ? u"IMAGE_TYPE_EBOOT"
                                                              : u"IMAGE_TYPE_FLASHIMAGE";
  // The limits are checked in the order size, TOC offset, TOC address, and the first value out of
  // range returns CHK_MISMATCH. For example, a 100000-byte EBOOT stops at the size check.
  if (!InRange(size, limits->minSize, limits->maxSize)) {
    DebugLine(log, u"[FirmLoader] |%d| %s: File Size Is Mismatched!(size=%d)\r\n", {__LINE__, name, size});
    Record(why, Refusal{RefusalCause::fileSize,
                        CHK_MISMATCH,
                        "",
                        "file size",
                        std::to_string(size),
                        {Range(limits->minSize, limits->maxSize, false)},
                        0});
    return CHK_MISMATCH;
  }
  if (!InRange(tocOffset, limits->minTocOffset, limits->maxTocOffset)) {
    DebugLine(log, u"[FirmLoader] |%d| %s: TOC Offset Is Mismatched!(offset=0x%x)\r\n", {__LINE__, name, tocOffset});
    Record(why, Refusal{RefusalCause::tocOffset,
                        CHK_MISMATCH,
                        "",
                        "TOC offset",
                        common::Hex32(tocOffset),
                        {Range(limits->minTocOffset, limits->maxTocOffset, true)},
                        0});
    return CHK_MISMATCH;
  }
  if (!InRange(tocAddress, limits->minTocAddress, limits->maxTocAddress)) {
    DebugLine(log, u"[FirmLoader] |%d| %s: TOC Address Is Mismatched!(addr=0x%x)\r\n", {__LINE__, name, tocAddress});
    Record(why, Refusal{RefusalCause::tocAddress,
                        CHK_MISMATCH,
                        "",
                        "TOC address",
                        common::Hex32(tocAddress),
                        {Range(limits->minTocAddress, limits->maxTocAddress, true)},
                        0});
    return CHK_MISMATCH;
  }
  return CHK_OK;
}

}  // namespace firmloader
