#include "fwimage/package_validation.h"

#include <algorithm>
#include <array>

#include "common/le_bytes.h"
#include "fwimage/candidate_signature.h"
#include "fwimage/debug_log.h"
#include "fwimage/image_validation.h"

namespace firmloader {
namespace {

// Every presence bit: what a header read starts from, before absent parts are cleared.
constexpr std::uint32_t kAllPresent = PRESENT_SBOOT | PRESENT_EBOOT | PRESENT_UNUSED | PRESENT_NK;
static_assert(kAllPresent == 15);

// One of the package's three parts.
struct Part {
  std::size_t headerOffset;
  std::u16string_view name;  // as the not-exist line names it
  const char* reportName;    // as refusals name it
  std::uint32_t presentBit;
  ImageInfoBlock& block;
  bool present = false;
};

}  // namespace

std::uint8_t CheckPFUImageFile(FirmLoaderContext& ctx, std::u16string_view path, ImageInfoBlock& newSbootInfo,
                               ImageInfoBlock& newEbootInfo, ImageInfoBlock& newNkInfo, std::uint32_t& presence,
                               Refusals* why, crypto::SignatureVerdict* signature) {
  platform::DebugOutput& log = ctx.debug;
  FirmLoaderState& state = ctx.state;

  const auto file = ctx.files.Open(path);
  if (!file) {
    DebugLine(log, u"[FirmLoader] |%d| CreateFile('%s') Failed!(errno=%d)\r\n",
              {__LINE__, path, ctx.files.LastError()});
    RecordAccessRefusal(why, RefusalCause::cannotOpen, "file", "", ctx.files.LastError());
    return CHK_ACCESS;
  }
  if (SignaturesRequired(ctx)) {
    crypto::SignatureVerdict verdict;
    const std::uint8_t checked = CheckCandidateSignature(ctx, *file, path, verdict, why);
    if (signature != nullptr) *signature = verdict;
    if (checked != CHK_OK) return checked;
  }
  if ((state.OptionFlags & OPTION_QUIET) != 0) presence = kAllPresent;

  // Header: cleared, then read; bytes a short file does not deliver stay zero.
  state.PackageHeader.fill(0);
  std::uint32_t got = 0;
  if (!file->Read(state.PackageHeader.data(), static_cast<std::uint32_t>(state.PackageHeader.size()), got)) {
    DebugLine(log, u"[FirmLoader] |%d| ReadFile() Failed!(errno=%d)\r\n", {__LINE__, ctx.files.LastError()});
    RecordAccessRefusal(why, RefusalCause::cannotRead, "package header", "", ctx.files.LastError());
    return CHK_ACCESS;
  }
  presence = kAllPresent;

  // Parts in the order SBOOT, EBOOT, NK: each present part's block is read and its magic tested.
  std::array<Part, 3> parts = {Part{package_layout::kSbootOffset, u"SBOOT", "SBOOT", PRESENT_SBOOT, newSbootInfo},
                               Part{package_layout::kEbootOffset, u"EBOOT", "EBOOT", PRESENT_EBOOT, newEbootInfo},
                               Part{package_layout::kNkOffset, u"OS", "NK", PRESENT_NK, newNkInfo}};
  for (Part& part : parts) {
    const std::uint32_t offset = common::ReadLe32(state.PackageHeader, part.headerOffset).value_or(0);
    if (offset == 0) {
      DebugLine(log, u"[FirmLoader] |%d| %s Is Not Exist!\r\n", {__LINE__, part.name});
      presence &= ~part.presentBit;
      if (part.presentBit == PRESENT_NK) return CHK_OK;  // no OS part: no panel test
      continue;
    }
    // The block lies 256 bytes into the part; the sum is taken in 32 bits.
    const std::uint32_t blockOffset = offset + package_layout::kBlockInPart;
    const std::string blockName = std::string(part.reportName) + " part's information block";
    if (!file->Seek(blockOffset)) {
      DebugLine(log, u"[FirmLoader] |%d| SetFilePointer() Failed!(errno=%d)\r\n", {__LINE__, ctx.files.LastError()});
      RecordAccessRefusal(why, RefusalCause::cannotPosition, blockName, std::to_string(blockOffset),
                          ctx.files.LastError());
      return CHK_ACCESS;
    }
    if (!file->Read(part.block.bytes.data(), static_cast<std::uint32_t>(part.block.bytes.size()), got)) {
      DebugLine(log, u"[FirmLoader] |%d| ReadFile() Failed!(errno=%d)\r\n", {__LINE__, ctx.files.LastError()});
      RecordAccessRefusal(why, RefusalCause::cannotRead, blockName, "", ctx.files.LastError());
      return CHK_ACCESS;
    }
    if (!part.block.TextEquals(block_layout::kMagic, kImageMagic)) {
      DebugLine(log, u"[FirmLoader] |%d| MaginNumber of '%s' Is Mismatched!\r\n", {__LINE__, path});
      RecordMagicRefusal(why, part.reportName, part.block);
      return CHK_FOREIGN;
    }
    state.PackageInfoLoaded = 1;
    part.present = true;
  }

  // Panel rule on the blocks this package holds, in the order SBOOT, EBOOT, NK (a block left
  // by an earlier candidate, or zeros, must not decide about this package).
  const auto failing = std::find_if(
      parts.begin(), parts.end(), [](const Part& part) { return part.present && IsNewLcdCompatible(part.block) == 0; });
  if (ctx.sharedArgs.NewLcdPanel() == 1 && failing != parts.end()) {
    // The revision-11 text when any of these blocks is of revision 11.
    const bool revision11 = std::any_of(parts.begin(), parts.end(), [](const Part& part) {
      return part.present && part.block.Number(block_layout::kHwRevision) == 11;
    });
    SetWideText(state.ErrorText, revision11 ? kNewLcdMessage11 : kNewLcdMessage10);
    RecordPanelRefusal(why, failing->reportName, failing->block);
    return CHK_NEWLCD;
  }
  return CHK_OK;
}

}  // namespace firmloader
