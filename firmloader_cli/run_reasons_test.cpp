// The reasons table: for each cause a validation or the scan records, a device
// holding the file that gives it, the cause recorded and the reason the report
// gives for it.
#include "firmloader_cli/run_reasons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fwimage/image_scan.h"
#include "fwimage/image_validation.h"
#include "platform/device/device_file_system_posix.h"
#include "testing/fwimage_test_support.h"
#include "testing/test_device.h"

namespace firmloader {
namespace {

using fwtool::BlockFields;
using fwtool::ImageType;
using updater_testing::FullPackage;
using updater_testing::Image;

// A device, a file system that fails chosen calls, and one scan's records.
struct ScanRig {
  // Members are built in declaration order, and later ones use earlier ones: posix uses the
  // device's folders, files wraps posix, and ctx binds state, files, debug, sharedArgs and
  // recorder. Moving ctx above them would bind it to members not yet built.
  updater_testing::TestDevice device;
  platform::PosixDeviceFileSystem posix{device.CardFolder(), device.RootFolder()};
  // Faults set on files, such as failSeekAt and failReadNumber, reach the scan because ctx reads
  // through files rather than through posix.
  testing::FaultyFileSystem files{posix};
  platform::RecordingDebugOutput debug;
  platform::FixedSharedArgs sharedArgs;
  FirmLoaderState state;
  // The recorder gathers the candidates and scan refusals that each test copies into a RunReport
  // after ScanImage.
  ScanRecorder recorder;
  FirmLoaderContext ctx{state, files, debug, sharedArgs, &recorder};

  void Quiet(const std::string& name) {
    // Quiet replaces OptionFlags as a whole instead of adding the bit. It puts the package name
    // into the shared arguments that ctx hands to the scan. The test loop derives the report's
    // mode from the same flag.
    state.OptionFlags = OPTION_QUIET;
    sharedArgs.pfuFileName = name;
  }
};

// Starts from default block fields and applies one change, so each row's file differs from an
// accepted one in a single field.
BlockFields Fields(const std::function<void(BlockFields&)>& change) {
  BlockFields fields;
  change(fields);
  return fields;
}

// Same idea for whole images: the default recipe of the type with one changed value, such as size
// or TOC offset.
fwtool::ImageRecipe Recipe(ImageType type, const std::function<void(fwtool::ImageRecipe&)>& change) {
  fwtool::ImageRecipe recipe = Image(type);
  change(recipe);
  return recipe;
}

struct Row {
  const char* file;  // what the device holds
  std::function<void(ScanRig&)> prepare;
  RefusalCause cause;  // the first refusal recorded: of a candidate, else of the scan
  std::string reason;  // the run's reason
};

TEST(RunReasons, OneRowPerCause) {
  const BlockFields revision12 = Fields([](BlockFields& f) { f.hwRevision = "12"; });
  const BlockFields c1 = Fields([](BlockFields& f) { f.osSuffix = "C1"; });
  const BlockFields foreign = Fields([](BlockFields& f) { f.magic = "NOT_OURS"; });
  // Reasons from refused candidates all appear after this prefix, each after its file's bare name.
  const std::string nothing = "nothing can be installed: ";
  // clang-format off
  const Row rows[] = {
      {"a folder named like a package",
       [](ScanRig& r) { std::filesystem::create_directory(r.device.CardFolder() + "/TZ480.PFU"); },
       RefusalCause::cannotOpen, nothing + "TZ480.PFU: the file cannot be opened (system error 21)"},
      {"an image whose block cannot be reached",
       [](ScanRig& r) { r.device.AddImageToCard("NK.OUT", Image(ImageType::nk)); r.files.failSeekAt = 256; },
       RefusalCause::cannotPosition,
       nothing + "NK.OUT: the file cannot be positioned at byte 256 (information block) (system error 5)"},
      {"an image whose block cannot be read",
       [](ScanRig& r) { r.device.AddImageToCard("NK.OUT", Image(ImageType::nk)); r.files.failReadNumber = 1; },
       RefusalCause::cannotRead, nothing + "NK.OUT: the information block cannot be read (system error 5)"},
      {"a package whose header cannot be read",
       [](ScanRig& r) { r.device.AddPackageToCard("TZ480.PFU"); r.files.failReadNumber = 1; },
       RefusalCause::cannotRead, nothing + "TZ480.PFU: the package header cannot be read (system error 5)"},
      {"an image of another family",
       [&](ScanRig& r) { r.device.AddImageToCard("NK.OUT", Image(ImageType::nk, foreign)); },
       RefusalCause::magic, nothing + "NK.OUT: the magic text is \"NOT_OURS\", not \"TZ_1277560600\""},
      {"a package with a part of another family",
       [&](ScanRig& r) {
         // Only the EBOOT part is replaced, so the reason names it through the "the EBOOT part's "
         // prefix.
         fwtool::PackageRecipe package = FullPackage();
         package.eboot = fwtool::BuildImage(Image(ImageType::eboot, foreign));
         r.device.AddPackageToCard("TZ480.PFU", package);
       },
       RefusalCause::magic, nothing + "TZ480.PFU: the EBOOT part's magic text is \"NOT_OURS\", not \"TZ_1277560600\""},
      {"an image of hardware revision 12",
       [&](ScanRig& r) { r.device.AddImageToCard("NK.OUT", Image(ImageType::nk, revision12)); },
       RefusalCause::hwRevision, nothing + "NK.OUT: hardware revision 12 is not one of 10, 11"},
      {"an image too old for the new display panel",
       [&](ScanRig& r) { r.sharedArgs.newLcdPanel = 1; r.device.AddImageToCard("NK.OUT", Image(ImageType::nk, c1)); },
       RefusalCause::newDisplayPanel,
       nothing + "NK.OUT: the device has the new display panel, which needs OS 11.05 C2 or later, and the image "
                 "holds OS 11.05.C1"},
      {"an image of revision 12 on the new display panel",
       [&](ScanRig& r) {
         // On the new panel, a revision 12 image fails two checks, the OS requirement and then the
         // revision. CandidateReason joins the two in that order with "; ".
         r.sharedArgs.newLcdPanel = 1;
         r.device.AddImageToCard("NK.OUT", Image(ImageType::nk, revision12));
       },
       RefusalCause::newDisplayPanel,
       nothing + "NK.OUT: the device has the new display panel, which needs OS 10.07 or later, and the image holds "
                 "OS 12.05.C2; hardware revision 12 is not one of 10, 11"},
      {"a package too old for the new display panel",
       [&](ScanRig& r) {
         r.sharedArgs.newLcdPanel = 1;
         fwtool::PackageRecipe package = FullPackage();
         package.nk = fwtool::BuildImage(Image(ImageType::nk, c1));
         r.device.AddPackageToCard("TZ480.PFU", package);
       },
       RefusalCause::newDisplayPanel,
       nothing + "TZ480.PFU: the device has the new display panel, which needs OS 11.05 C2 or later, and the NK "
                 "part holds OS 11.05.C1"},
      {"an OS image without the ROM signature",
       [](ScanRig& r) {
         // The signature is quoted as recorded, in hexadecimal, next to the expected value.
         r.device.AddImageToCard("NK.OUT", Recipe(ImageType::nk, [](auto& i) { i.romSignature = 0x12345678; }));
       },
       RefusalCause::romSignature,
       nothing + "NK.OUT: the ROM signature at offset 64 is 0x12345678, not 0x43454345 (\"ECEC\")"},
      {"an SBOOT image too small",
       [](ScanRig& r) { r.device.AddImageToCard("SBOOT.OUT", Recipe(ImageType::sboot, [](auto& i) { i.size = 59999; })); },
       RefusalCause::fileSize, nothing + "SBOOT.OUT: the file size 59999 is outside 60000..65536"},
      {"an EBOOT image with its table of contents too early",
       [](ScanRig& r) {
         // 0x1FFFF is one below the lowest allowed offset, 0x00020000, and the reason shows both
         // in eight-digit hexadecimal.
         r.device.AddImageToCard("EBOOT.OUT", Recipe(ImageType::eboot, [](auto& i) { i.tocOffset = 0x1FFFF; }));
       },
       RefusalCause::tocOffset,
       nothing + "EBOOT.OUT: the TOC offset 0x0001FFFF is outside 0x00020000..0x00040000"},
      {"an OS image whose table of contents lies outside its memory",
       [](ScanRig& r) {
         // 0x80FFFFFF lies one below the allowed range, which starts at 0x81000000.
         r.device.AddImageToCard("NK.OUT", Recipe(ImageType::nk, [](auto& i) { i.tocAddress = 0x80FFFFFF; }));
       },
       RefusalCause::tocAddress,
       nothing + "NK.OUT: the TOC address 0x80FFFFFF is outside 0x81000000..0x84000000"},
      {"quiet mode without a name",
       [](ScanRig& r) { r.device.AddPackageToCard("TZ480.PFU"); r.Quiet(""); },
       RefusalCause::noPackageName, "-q was given without a package name"},
      {"quiet mode naming a path",
       [](ScanRig& r) { r.device.AddPackageToCard("TZ480.PFU"); r.Quiet("../TZ480.PFU"); },
       RefusalCause::packageNameRefused,
       "the quiet package name ../TZ480.PFU is not a plain file name (path separator)"},
      {"quiet mode naming a package that is not there",
       [](ScanRig& r) { r.device.AddPackageToCard("TZ480.PFU"); r.Quiet("TZ999.PFU"); },
       RefusalCause::packageNotFound, "no file named TZ999.PFU on the storage card or in the root"},
      {"quiet mode naming a refused package",
       [&](ScanRig& r) { r.device.AddPackageToCard("TZ480.PFU", FullPackage(foreign)); r.Quiet("TZ480.PFU"); },
       RefusalCause::magic, nothing + "TZ480.PFU: the SBOOT part's magic text is \"NOT_OURS\", not \"TZ_1277560600\""},
      {"an empty storage card", [](ScanRig&) {}, RefusalCause::nothingAccepted,
       "no package (TZ*.PFU) on the storage card or in the root, and no SBOOT, EBOOT or NK image on the storage "
       "card"},
      {"a package of hardware revision 12",
       [&](ScanRig& r) { r.device.AddPackageToCard("TZ480.PFU", FullPackage(revision12)); },
       RefusalCause::revisionGate, "the package's hardware revision 12 is not one of 10, 11"},
      {"a package of mixed revisions",
       [&](ScanRig& r) {
         // SBOOT reads 12 and NK reads "1\x80", while EBOOT keeps its default. So the gate holds
         // two refusals, GateText lists each part, and the 0x80 byte makes Shown quote NK's value.
         fwtool::PackageRecipe package = FullPackage();
         package.sboot = fwtool::BuildImage(Image(ImageType::sboot, revision12));
         package.nk = fwtool::BuildImage(Image(ImageType::nk, Fields([](BlockFields& f) { f.hwRevision = "1\x80"; })));
         r.device.AddPackageToCard("TZ480.PFU", package);
       },
       RefusalCause::revisionGate,
       "the package's hardware revisions SBOOT 12, NK \"1\\x80\" are not one of 10, 11"},
      {"a package without an SBOOT part",
       [](ScanRig& r) {
         // Without an SBOOT part the gate has no SBOOT revision to check, and this is worded as
         // the package holding no such part.
         fwtool::PackageRecipe package = FullPackage();
         package.sboot.reset();
         r.device.AddPackageToCard("TZ480.PFU", package);
       },
       RefusalCause::revisionGate,
       "the package holds no SBOOT part, and no earlier SBOOT block gives the revision gate a hardware revision"},
      {"two packages",
       [](ScanRig& r) { r.device.AddPackageToCard("TZ480.PFU"); r.device.AddPackageToCard("TZ481.PFU"); },
       RefusalCause::multipleCopies, "2 packages were accepted; only one is allowed"},
      {"two SBOOT and two NK images",
       [](ScanRig& r) {
         // Duplicate SBOOT and NK images give one multiple-copies refusal per kind, listed in the
         // order recorded.
         for (const char* name : {"SBOOT1.OUT", "SBOOT2.OUT"}) r.device.AddImageToCard(name, Image(ImageType::sboot));
         for (const char* name : {"NK1.OUT", "NK2.OUT"}) r.device.AddImageToCard(name, Image(ImageType::nk));
       },
       RefusalCause::multipleCopies,
       "2 SBOOT images, 2 NK images were accepted; only one of each kind is allowed"},
      {"SBOOT and NK images without EBOOT",
       [](ScanRig& r) {
         // SBOOT and NK without EBOOT match none of the allowed sets, so the combination reason
         // lists all four sets.
         r.device.AddImageToCard("SBOOT.OUT", Image(ImageType::sboot));
         r.device.AddImageToCard("NK.OUT", Image(ImageType::nk));
       },
       RefusalCause::combination,
       "SBOOT, NK cannot be installed together; allowed are NK alone, EBOOT alone, EBOOT and NK, or SBOOT, EBOOT "
       "and NK"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    ScanRig rig;
    row.prepare(rig);
    RunReport report;
    // The mode follows the flag Quiet sets. No row requests a reboot, so the summary must be "no
    // update: " followed by the reason.
    report.mode = (rig.state.OptionFlags & OPTION_QUIET) != 0 ? RunMode::quiet : RunMode::interactive;
    report.scanOutcome = ScanImage(rig.ctx);
    // Every row must make the scan fail. A successful scan would be worded as a declined offer
    // instead.
    ASSERT_NE(*report.scanOutcome, ERR_NONE);
    report.candidates = rig.recorder.candidates;
    report.scanRefusals = rig.recorder.scanRefusals;

    // The expected cause is the first refusal of the first refused candidate. The scan's own
    // refusals count only when no candidate was refused, which is why "quiet mode naming a refused
    // package" expects magic.
    const auto refused = std::find_if(report.candidates.begin(), report.candidates.end(),
                                      [](const ScanCandidate& c) { return !c.refusals.empty(); });
    const Refusals& recorded = refused != report.candidates.end() ? refused->refusals : report.scanRefusals;
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.front().cause, row.cause);
    EXPECT_EQ(RunReason(report), row.reason);
    EXPECT_EQ(SummaryLine(report), "no update: " + row.reason);
  }
}

// Every refused candidate carries its causes with their values; a counted one carries none.
TEST(RunReasons, CausesCarryTheirValues) {
  ScanRig rig;
  // An SBOOT image one byte short of its 60000-byte minimum lies next to a valid NK image. The
  // scan records both candidates in that order, and only the first is refused.
  rig.device.AddImageToCard("SBOOT.OUT", Recipe(ImageType::sboot, [](auto& i) { i.size = 59999; }));
  rig.device.AddImageToCard("NK.OUT", Image(ImageType::nk));
  (void)ScanImage(rig.ctx);
  ASSERT_EQ(rig.recorder.candidates.size(), 2u);
  const ScanCandidate& sboot = rig.recorder.candidates[0];
  ASSERT_EQ(sboot.refusals.size(), 1u);
  const Refusal& size = sboot.refusals[0];
  // A refusal keeps its check bits, the field's name, the found value and the allowed values as
  // text, which RefusalText joins into "the file size 59999 is outside 60000..65536".
  EXPECT_EQ(size.bits, CHK_MISMATCH);
  EXPECT_EQ(size.field, "file size");
  EXPECT_EQ(size.found, "59999");
  EXPECT_EQ(size.allowed, std::vector<std::string>{"60000..65536"});
  EXPECT_TRUE(rig.recorder.candidates[1].refusals.empty());
  EXPECT_EQ(CandidateReason(rig.recorder.candidates[1]), "");
}

TEST(SummaryLine, SaysWhatWasRequestedAndWhatHappensNext) {
  RunReport report;
  report.mode = RunMode::quiet;
  report.rebootRequested = true;
  // Candidates are filled in directly, without a scan. Their fourth field says whether the
  // candidate counted, and that alone decides whether its name is listed.
  report.candidates.push_back({u"\\Storage Card\\TZ480.PFU", ImageKind::package, CHK_OK, true, {}});
  EXPECT_EQ(SummaryLine(report), "update requested: TZ480.PFU (quiet); the device restarts to install it");
  report.mode = RunMode::interactive;
  // NK1.OUT is not counted, so two names remain and the ending turns plural.
  report.candidates = {{u"\\Storage Card\\EBOOT.OUT", ImageKind::eboot, CHK_OK, true, {}},
                       {u"\\Storage Card\\NK1.OUT", ImageKind::flashImage, CHK_MISMATCH, false, {}},
                       {u"\\Storage Card\\NK2.OUT", ImageKind::flashImage, CHK_OK, true, {}}};
  EXPECT_EQ(SummaryLine(report), "update requested: EBOOT.OUT, NK2.OUT; the device restarts to install them");
  // A dry run keeps the names but replaces the restart ending with the dry-run note.
  report.dryRun = true;
  EXPECT_EQ(SummaryLine(report), "update would be requested: EBOOT.OUT, NK2.OUT; dry run: nothing was written");

  RunReport declined;
  declined.mode = RunMode::interactive;
  declined.scanOutcome = ERR_NONE;
  // A successful scan without a reboot request reads as a declined offer, and the record's last
  // field, 0, is the result quoted.
  declined.dialog = DialogRecord{u"", u"", u"", true, 0};
  EXPECT_EQ(SummaryLine(declined),
            "no update: the update was offered and not accepted (the dialog ended with result 0)");
  RunReport lost;
  // Both flags are set, as for a region removed during a run. RunReason reports the loss, then the
  // note after a colon.
  lost.regionUnusable = lost.regionLost = true;
  lost.regionNote = "shared_args.bin: the region cannot be used any more: it was removed during the run";
  EXPECT_EQ(SummaryLine(lost), "no update: the shared-arguments region was lost during the run: " + lost.regionNote);
}

}  // namespace
}  // namespace firmloader
