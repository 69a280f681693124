// FirmLoader's start-up and final actions.
#include "updater/firmloader_program.h"

#include "fwimage/debug_log.h"
#include "fwimage/wide_text.h"
#include "updater/command_line.h"

namespace firmloader {
namespace {

// The rule and both banner texts are 34 characters wide, so each banner prints as an even box of
// three lines.
constexpr std::u16string_view kBannerRule = u"**********************************\r\n";
constexpr std::u16string_view kStartBanner = u"****   Firm Loader  Utility  *****\r\n";
constexpr std::u16string_view kExitBanner = u"***      Exit  FirmLoader      ***\r\n";

// A banner line between two rules.
void WriteBanner(platform::DebugOutput& debug, std::u16string_view banner) {
  debug.Write(kBannerRule);
  debug.Write(banner);
  debug.Write(kBannerRule);
}

}  // namespace

std::u16string FormatTitleText() { return WideFormat(kTitleFormat, {kVersionMajor, kVersionMinor, kVersionBuild}); }

FirmLoaderProgram::FirmLoaderProgram(const UpdaterServices& services)
    : services_(services), device_(services.device, services.debug) {}

std::u16string_view FirmLoaderProgram::TitleText() const { return WideView(titleText_); }

FirmLoaderContext FirmLoaderProgram::Context(PlatformSharedArgs& sharedArgs) {
  // The context points at this object's state_ and signatures_, so the scan and the dialog work on
  // the same state that RunQuiet reads afterwards (ErrorText, SignatureRefused).
  return FirmLoaderContext{state_, services_.files, services_.debug, sharedArgs, services_.observer, &signatures_};
}

// Without a key source signatures_ keeps its default; the notes and the key count are logged only
// when the policy requires signatures.
void FirmLoaderProgram::LoadSignaturePolicy() {
  if (services_.keys == nullptr) return;
  signatures_ = PolicyOfStore(services_.keys->ReadTrustedKeys());
  if (!signatures_.required) return;
  for (const std::string& note : signatures_.notes) {
    DebugLine(services_.debug, u"[FirmLoader] |%d| Key Store: %S\r\n", {__LINE__, note});
  }
  DebugLine(services_.debug, u"[FirmLoader] Signatures Required: %d Trusted Key(s)\r\n",
            {static_cast<std::int32_t>(signatures_.keys.Keys().size())});
}

int FirmLoaderProgram::Run(std::u16string_view commandLine) {
  // Banner and title.
  WriteBanner(services_.debug, kStartBanner);
  // The title is set before any message box, so even the box for a region that cannot be mapped
  // has its caption.
  SetWideText(titleText_, FormatTitleText());

  // The region first: without it no package name and no update request can be left.
  PlatformSharedArgs* sharedArgs = device_.BspArgs_Init();
  // summary_.mode is still stopped here; the run ends before any region access or device request.
  if (sharedArgs == nullptr) {
    summary_.regionUnusable = true;
    services_.frontEnd.ShowMessageBox(kRegionUnavailable, TitleText(), MessageBoxButtons::ok);
    return 0;
  }

  device_.ReadCurrentImageInfo(state_.CurrentImageInfo);

  // Command line: options and the package name.
  sharedArgs->ClearPfuFileName();
  // pfuFileName has just been zeroed, so no name left by an earlier run survives into this one.
  state_.OptionFlags = ReadCommandLine(commandLine, *sharedArgs, services_.debug);
  // Checked right after the first region writes, so a failure while clearing the name or reading
  // the command line stops the run before any scan; summary_.mode then stays stopped.
  if (RegionLost(*sharedArgs)) return 0;
  LoadSignaturePolicy();

  if ((state_.OptionFlags & OPTION_QUIET) != 0) {
    RunQuiet(*sharedArgs);
  } else {
    RunInteractive(*sharedArgs);
  }
  (void)RegionLost(*sharedArgs);  // lost while the scan or the dialog read it
  return 0;
}

bool FirmLoaderProgram::RegionLost(const PlatformSharedArgs& sharedArgs) {
  if (!sharedArgs.Lost()) return false;
  // regionUnusable also marks the message as shown, so it appears once however many checks see the
  // loss.
  if (!summary_.regionUnusable) {
    summary_.regionUnusable = true;
    services_.frontEnd.ShowMessageBox(kRegionLost, TitleText(), MessageBoxButtons::ok);
  }
  return true;
}

void FirmLoaderProgram::RunQuiet(PlatformSharedArgs& sharedArgs) {
  summary_.mode = RunMode::quiet;
  services_.debug.Write(u"[FirmLoader] FirmLoader quietly.\r\n");
  FirmLoaderContext ctx = Context(sharedArgs);
  const ScanOutcome outcome = ScanImage(ctx);
  summary_.scanOutcome = outcome;
  // Checked before the switch, so no outcome message is built from values the scan could not read.
  if (RegionLost(sharedArgs)) return;  // the scan's reads of the region failed

  std::u16string message;
  switch (outcome) {
    case ERR_NONE:
      sharedArgs.SetUpdateFlagQuiet();
      // Checked after the flag write, so a failed read or write of updateFlags never leads to the
      // reboot.
      if (RegionLost(sharedArgs)) return;
      device_.RebootForUpdate();
      summary_.rebootRequested = true;
      return;
    case ERR_FILE_NOTFOUND:
      // A package refused for its signature says so; every other refusal finds nothing.
      message = state_.SignatureRefused != 0 ? WideView(state_.ErrorText) : kQuietNotFound;
      break;
    case ERR_FILE_MULTICOPYES:
      message = WideView(state_.ErrorText);
      break;
    case ERR_FILE_COMBINATION:
      message = kQuietCombination;
      break;
    case ERR_FILE_NONAME:
      message = kQuietNoName;
      break;
    // Any other outcome ends the quiet run silently: no box and no reboot.
    default:
      return;
  }
  services_.frontEnd.ShowMessageBox(message, TitleText(), MessageBoxButtons::ok);
}

void FirmLoaderProgram::RunInteractive(PlatformSharedArgs& sharedArgs) {
  summary_.mode = RunMode::interactive;
  FirmLoaderContext ctx = Context(sharedArgs);
  ConfirmDialog dialog(ctx, TitleText());
  const int result = services_.frontEnd.RunConfirmDialog(dialog);
  summary_.dialogResult = result;
  summary_.scanOutcome = dialog.ScanResult();
  // && means the region is checked only for an accepted dialog; a loss under any other result is
  // caught by the check at the end of Run.
  if (result == 1 && !RegionLost(sharedArgs)) {
    device_.RebootForUpdate();
    summary_.rebootRequested = true;
  }
  // The exit banner is written on the interactive path only, whether or not the reboot was
  // requested.
  WriteBanner(services_.debug, kExitBanner);
}

}  // namespace firmloader
