/*
 * Builds the six version lines of the confirmation dialog: three about the firmware running on the
 * device and three about the images found to install. ShowImageInfo first decides for each kind
 * whether an image was found. It then passes the device's block to CurrentLine and each kind's new
 * block to NewLine, and both choose one of the kind's LineForms. Every line goes to its edit box
 * and then to the debug output, current lines before new ones.
 */
#include "fwimage/image_info_text.h"

#include <array>
#include <string>

#include "fwimage/package_validation.h"
#include "fwimage/wide_text.h"

namespace firmloader {

// Indexed by month number, so callers check IsValidMonth first; index 0 is the empty entry.
const std::array<std::u16string_view, 13> kMonthNames = {u"",    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                         u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

namespace {

// The line texts of one kind.
struct LineForms {
  // Used for an invalid current month, or for an empty revision or minor text on a new line.
  std::u16string_view noInformation;
  // Used only on a new line whose image was not found.
  std::u16string_view notFound;
  std::u16string_view datedSuffix;
  std::u16string_view dated;
  // The undated forms serve only new lines; a current line without a valid month gets
  // noInformation instead.
  std::u16string_view undatedSuffix;
  std::u16string_view undated;
};

// clang-format off
constexpr LineForms kSbootForms{u"SBOOT: No information\r\n",          u"SBOOT: Not found\r\n",
                                u"SBOOT: %s.%s.%s ( %s %02d %04d )\r\n", u"SBOOT: %s.%s ( %s %02d %04d )\r\n",
                                u"SBOOT: %s.%s.%s\r\n",                 u"SBOOT: %s.%s\r\n"};
// The undated EBOOT form with suffix separates the suffix by a blank.
constexpr LineForms kEbootForms{u"EBOOT: No information\r\n",          u"EBOOT: Not found\r\n",
                                u"EBOOT: %s.%s.%s ( %s %02d %04d )\r\n", u"EBOOT: %s.%s ( %s %02d %04d )\r\n",
                                u"EBOOT: %s.%s %s\r\n",                 u"EBOOT: %s.%s\r\n"};
constexpr LineForms kOsForms{u"OS: No information\r\n",          u"OS: Not found\r\n",
                             u"OS: %s.%s.%s ( %s %02d %04d )\r\n", u"OS: %s.%s ( %s %02d %04d )\r\n",
                             u"OS: %s.%s.%s\r\n",                 u"OS: %s.%s\r\n"};
// clang-format on

// A current line: the kind's own date and version fields of the running device's block.
std::u16string CurrentLine(const LineForms& forms, std::uint32_t month, std::int32_t day, std::int32_t year,
                           std::string_view first, std::string_view second, std::string_view third) {
  // The month is the only test for a current line, so empty revision, minor and suffix texts still
  // give a dated line such as "OS: . ( May 14 2014 )".
  if (!IsValidMonth(month)) return std::u16string(forms.noInformation);
  const std::u16string revision = VersionText(first);
  const std::u16string minor = VersionText(second);
  const std::u16string suffix = VersionText(third);
  const std::u16string_view monthName = kMonthNames[month];
  // A non-empty suffix adds a third dotted part. The date is printed with %02d and %04d, so day 5
  // of year 14 shows as "05 0014".
  if (!suffix.empty()) return WideFormat(forms.datedSuffix, {revision, minor, suffix, monthName, day, year});
  return WideFormat(forms.dated, {revision, minor, monthName, day, year});
}

// A new line: the block's revision, the kind's minor text, and the OS suffix and date.
std::u16string NewLine(const LineForms& forms, bool found, const ImageInfoBlock& block, std::string_view minorText) {
  if (!found) return std::u16string(forms.notFound);
  // Whatever the kind, the suffix and later the date come from the block's OS fields; only the
  // minor text belongs to the kind.
  const std::u16string suffix = VersionText(block.osSuffix());
  const std::u16string revision = VersionText(block.hwRevision());
  // Revision and minor are both required, while the suffix and the date are optional.
  if (revision.empty()) return std::u16string(forms.noInformation);
  const std::u16string minor = VersionText(minorText);
  if (minor.empty()) return std::u16string(forms.noInformation);
  const std::uint32_t month = block.osMonth();
  if (IsValidMonth(month)) {
    const std::u16string_view monthName = kMonthNames[month];
    if (!suffix.empty()) {
      return WideFormat(forms.datedSuffix, {revision, minor, suffix, monthName, block.osDay(), block.osYear()});
    }
    return WideFormat(forms.dated, {revision, minor, monthName, block.osDay(), block.osYear()});
  }
  // An invalid month drops only the date, not the whole line. For example, month 0 with suffix C2
  // gives "SBOOT: 11.05.C2", or "EBOOT: 11.05 C2" with the blank of the EBOOT form.
  if (!suffix.empty()) return WideFormat(forms.undatedSuffix, {revision, minor, suffix});
  return WideFormat(forms.undated, {revision, minor});
}

}  // namespace

void ShowImageInfo(const FirmLoaderContext& ctx, InfoTextSink& dialog) {
  const FirmLoaderState& state = ctx.state;
  // Each line reaches the dialog before the debug output, so both receive the same sequence.
  auto append = [&](int box, const std::u16string& line) {
    dialog.AppendText(box, line);
    ctx.debug.Write(line);
  };

  // Found flags: the package's presence bits once a package block was loaded, else the names.
  const bool fromPackage = state.PackageInfoLoaded != 0;
  // Once a package block was loaded, the presence bits alone decide, even when a file name is set.
  // Otherwise any non-empty name counts as found, including a fallback name that FindImageFile
  // stored without validating it.
  const bool sbootFound = fromPackage ? (state.ImagePresence & PRESENT_SBOOT) != 0 : !WideView(state.SbootFile).empty();
  const bool ebootFound = fromPackage ? (state.ImagePresence & PRESENT_EBOOT) != 0 : !WideView(state.EbootFile).empty();
  const bool nkFound = fromPackage ? (state.ImagePresence & PRESENT_NK) != 0 : !WideView(state.NkFile).empty();

  const ImageInfoBlock& current = state.CurrentImageInfo;
  // All three current lines share the block's one hardware revision but take their own kind's
  // minor, suffix and date.
  append(kCurrentInfoBoxId, CurrentLine(kSbootForms, current.sbootMonth(), current.sbootDay(), current.sbootYear(),
                                        current.hwRevision(), current.sbootMinor(), current.sbootSuffix()));
  append(kCurrentInfoBoxId, CurrentLine(kEbootForms, current.ebootMonth(), current.ebootDay(), current.ebootYear(),
                                        current.hwRevision(), current.ebootMinor(), current.ebootSuffix()));
  append(kCurrentInfoBoxId, CurrentLine(kOsForms, current.osMonth(), current.osDay(), current.osYear(),
                                        current.hwRevision(), current.osMinor(), current.osSuffix()));

  // Each new line reads its own kind's block and that kind's minor text from it.
  append(kNewInfoBoxId, NewLine(kSbootForms, sbootFound, state.NewSbootInfo, state.NewSbootInfo.sbootMinor()));
  append(kNewInfoBoxId, NewLine(kEbootForms, ebootFound, state.NewEbootInfo, state.NewEbootInfo.ebootMinor()));
  append(kNewInfoBoxId, NewLine(kOsForms, nkFound, state.NewNkInfo, state.NewNkInfo.osMinor()));
}

}  // namespace firmloader
