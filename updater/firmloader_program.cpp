// FirmLoader's start-up and final actions.
#include "updater/firmloader_program.h"

#include <algorithm>

#include "fwimage/wide_text.h"
#include "updater/command_line.h"

namespace firmloader {
namespace {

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

FirmLoaderProgram::FirmLoaderProgram(const UpdaterServices& services)
    : services_(services), device_(services.device, services.debug) {}

std::u16string_view FirmLoaderProgram::TitleText() const { return WideView(titleText_); }

FirmLoaderContext FirmLoaderProgram::Context(PlatformSharedArgs& sharedArgs) {
  return FirmLoaderContext{state_, services_.files, services_.debug, sharedArgs, services_.observer};
}

int FirmLoaderProgram::Run(std::u16string_view commandLine) {
  // Banner and title.
  WriteBanner(services_.debug, kStartBanner);
  SetWideText(titleText_, WideFormat(kTitleFormat, {kVersionMajor, kVersionMinor, kVersionBuild}));

  // The region first: without it no package name and no update request can be left.
  PlatformSharedArgs* sharedArgs = device_.BspArgs_Init();
  if (sharedArgs == nullptr) {
    services_.frontEnd.ShowMessageBox(kRegionUnavailable, TitleText(), MessageBoxButtons::ok);
    return 0;
  }

  device_.ReadCurrentImageInfo(state_.CurrentImageInfo);

  // Command line: options and the package name.
  const auto pfuFileName = sharedArgs->PfuFileNameBytes();
  std::fill(pfuFileName.begin(), pfuFileName.end(), std::uint8_t{0});
  state_.OptionFlags = ReadCommandLine(commandLine, pfuFileName, services_.debug);

  if ((state_.OptionFlags & OPTION_QUIET) != 0) {
    RunQuiet(*sharedArgs);
  } else {
    RunInteractive(*sharedArgs);
  }
  return 0;
}

void FirmLoaderProgram::RunQuiet(PlatformSharedArgs& sharedArgs) {
  summary_.mode = RunMode::quiet;
  services_.debug.Write(u"[FirmLoader] FirmLoader quietly.\r\n");
  FirmLoaderContext ctx = Context(sharedArgs);
  const ScanOutcome outcome = ScanImage(ctx);
  summary_.scanOutcome = outcome;

  std::u16string message;
  switch (outcome) {
    case ERR_NONE:
      sharedArgs.SetUpdateFlagQuiet();
      device_.RebootForUpdate();
      summary_.rebootRequested = true;
      return;
    case ERR_FILE_NOTFOUND:
      message = kQuietNotFound;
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
  if (result == 1) {
    device_.RebootForUpdate();
    summary_.rebootRequested = true;
  }
  WriteBanner(services_.debug, kExitBanner);
}

}  // namespace firmloader
