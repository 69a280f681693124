/*
 * Tests ShowImageInfo by recording its output in a RecordingSink, on a DeviceTest fixture whose
 * ctx and state each test sets up. New-image blocks come from Fields, which gives every kind the
 * same revision and minor and puts a date and suffix only in the OS fields, so any line that used
 * an SBOOT or EBOOT date or suffix would show it. Found flags are driven either through file names
 * or through PackageInfoLoaded and ImagePresence. One test reaches the state through a real
 * ScanImage of a package written to the card.
 */
#include "fwimage/image_info_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fwimage/image_scan.h"
#include "fwimage/package_validation.h"
#include "testing/fwimage_test_support.h"

namespace firmloader {
namespace {

using ::testing::ElementsAre;

// Collects what each box receives.
class RecordingSink : public InfoTextSink {
 public:
  // Sorts each line by control id into the current or new list; any other id lands in other, which
  // the tests expect to stay empty.
  void AppendText(int controlId, std::u16string_view text) override {
    (controlId == kCurrentInfoBoxId ? current
     : controlId == kNewInfoBoxId   ? fresh
                                    : other)
        .push_back(testing::U8(text));
  }
  std::vector<std::string> current, fresh, other;
};

class ShowImageInfoTest : public testing::DeviceTest {
 protected:
  // Uses a fresh sink on each call, so several calls within one test do not accumulate lines.
  RecordingSink Show() {
    RecordingSink sink;
    ShowImageInfo(ctx, sink);
    return sink;
  }
};

fwtool::BlockFields Fields(const std::string& revision, const std::string& minor, const std::string& suffix,
                           std::int32_t year, std::uint32_t month, std::int32_t day) {
  fwtool::BlockFields f;
  f.hwRevision = revision;
  f.osMinor = f.ebootMinor = f.sbootMinor = minor;
  f.osSuffix = suffix;
  // These texts would appear in a line only if it read the wrong suffix fields.
  f.sbootSuffix = f.ebootSuffix = "XX";  // never shown on a new line
  f.osYear = year;
  f.osMonth = month;
  f.osDay = day;
  // Month 0 is invalid, so reading these dates by mistake would change the expected lines.
  f.ebootMonth = f.sbootMonth = 0;  // never consulted on a new line
  return f;
}

TEST_F(ShowImageInfoTest, NothingFoundAndNoDeviceInformation) {
  // In this state nothing is named or present and the device block has no valid month, so every
  // line takes its fallback form.
  const RecordingSink sink = Show();
  EXPECT_THAT(sink.current,
              ElementsAre("SBOOT: No information\r\n", "EBOOT: No information\r\n", "OS: No information\r\n"));
  EXPECT_THAT(sink.fresh, ElementsAre("SBOOT: Not found\r\n", "EBOOT: Not found\r\n", "OS: Not found\r\n"));
  EXPECT_TRUE(sink.other.empty());
  // Every line is echoed to the debug output, current lines first.
  EXPECT_THAT(Lines(), ElementsAre("SBOOT: No information\r\n", "EBOOT: No information\r\n", "OS: No information\r\n",
                                   "SBOOT: Not found\r\n", "EBOOT: Not found\r\n", "OS: Not found\r\n"));
}

TEST_F(ShowImageInfoTest, NewLineForms) {
  struct Case {
    const char* name;
    fwtool::BlockFields block;
    std::string sboot, eboot, os;
  };
  // Month 0 and month 13 both lead to the undated forms, while an empty revision or minor gives no
  // information for every kind.
  const Case cases[] = {
      {"dated with suffix", Fields("11", "05", "C2", 2013, 3, 7), "SBOOT: 11.05.C2 ( Mar 07 2013 )\r\n",
       "EBOOT: 11.05.C2 ( Mar 07 2013 )\r\n", "OS: 11.05.C2 ( Mar 07 2013 )\r\n"},
      {"dated without suffix", Fields("10", "07", "", 2014, 12, 31), "SBOOT: 10.07 ( Dec 31 2014 )\r\n",
       "EBOOT: 10.07 ( Dec 31 2014 )\r\n", "OS: 10.07 ( Dec 31 2014 )\r\n"},
      {"undated with suffix: a blank before the EBOOT suffix", Fields("11", "05", "C2", 2013, 0, 7),
       "SBOOT: 11.05.C2\r\n", "EBOOT: 11.05 C2\r\n", "OS: 11.05.C2\r\n"},
      {"undated without suffix", Fields("11", "05", "", 2013, 13, 7), "SBOOT: 11.05\r\n", "EBOOT: 11.05\r\n",
       "OS: 11.05\r\n"},
      {"small day and year are padded", Fields("11", "05", "C2", 14, 1, 5), "SBOOT: 11.05.C2 ( Jan 05 0014 )\r\n",
       "EBOOT: 11.05.C2 ( Jan 05 0014 )\r\n", "OS: 11.05.C2 ( Jan 05 0014 )\r\n"},
      {"empty revision", Fields("", "05", "C2", 2013, 3, 7), "SBOOT: No information\r\n", "EBOOT: No information\r\n",
       "OS: No information\r\n"},
      {"empty minor", Fields("11", "", "C2", 2013, 3, 7), "SBOOT: No information\r\n", "EBOOT: No information\r\n",
       "OS: No information\r\n"},
      {"long texts are cut to 19 characters", Fields(std::string(20, 'R'), "05", "C2", 2013, 3, 7),
       "SBOOT: " + std::string(19, 'R') + ".05.C2 ( Mar 07 2013 )\r\n",
       "EBOOT: " + std::string(19, 'R') + ".05.C2 ( Mar 07 2013 )\r\n",
       "OS: " + std::string(19, 'R') + ".05.C2 ( Mar 07 2013 )\r\n"},
  };
  // Setting all three names makes every kind count as found through the name branch of the found
  // flags.
  SetWideText(state.SbootFile, u"SBOOT.OUT");
  SetWideText(state.EbootFile, u"EBOOT.OUT");
  SetWideText(state.NkFile, u"NK.OUT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same block serves all three kinds, so each case expects one text in three forms,
    // differing only by the EBOOT blank in the undated suffix form.
    state.NewSbootInfo = state.NewEbootInfo = state.NewNkInfo = fwtool::BuildBlock(c.block);
    EXPECT_THAT(Show().fresh, ElementsAre(c.sboot, c.eboot, c.os));
  }
}

TEST_F(ShowImageInfoTest, EachNewLineTakesItsKindsMinorAndTheOsDateAndSuffix) {
  fwtool::BlockFields f = Fields("11", "09", "C2", 2013, 3, 7);
  // The SBOOT and EBOOT minors, suffixes and dates differ from the OS ones, so the expected lines
  // show that only the minor follows the kind.
  f.sbootMinor = "01";
  f.ebootMinor = "02";
  f.sbootSuffix = "S1";
  f.ebootSuffix = "E1";
  f.sbootYear = 1999;
  f.sbootMonth = 9;
  f.sbootDay = 9;
  f.ebootYear = 1998;
  f.ebootMonth = 8;
  f.ebootDay = 8;
  state.NewSbootInfo = state.NewEbootInfo = state.NewNkInfo = fwtool::BuildBlock(f);
  SetWideText(state.SbootFile, u"SBOOT.NB0");  // a fallback name is shown all the same
  SetWideText(state.EbootFile, u"EBOOT.OUT");
  SetWideText(state.NkFile, u"NK.OUT");
  EXPECT_THAT(Show().fresh, ElementsAre("SBOOT: 11.01.C2 ( Mar 07 2013 )\r\n", "EBOOT: 11.02.C2 ( Mar 07 2013 )\r\n",
                                        "OS: 11.09.C2 ( Mar 07 2013 )\r\n"));
}

TEST_F(ShowImageInfoTest, CurrentLinesUseEachComponentsOwnFields) {
  fwtool::BlockFields f;
  f.hwRevision = "11";
  // clang-format off
  f.sbootMinor = "01"; f.sbootSuffix = "A1"; f.sbootYear = 2012; f.sbootMonth = 1; f.sbootDay = 2;
  f.ebootMinor = "03"; f.ebootSuffix = ""; f.ebootYear = 2013; f.ebootMonth = 2; f.ebootDay = 3;
  f.osMinor = "05"; f.osSuffix = "C2"; f.osYear = 2014; f.osMonth = 5; f.osDay = 14;
  // clang-format on
  state.CurrentImageInfo = fwtool::BuildBlock(f);
  EXPECT_THAT(Show().current, ElementsAre("SBOOT: 11.01.A1 ( Jan 02 2012 )\r\n", "EBOOT: 11.03 ( Feb 03 2013 )\r\n",
                                          "OS: 11.05.C2 ( May 14 2014 )\r\n"));

  // A month out of range means no information, whatever the texts; empty texts are not tested.
  f.sbootMonth = 13;
  // The OS month stays 5, so the OS line is still printed with an empty revision, minor and
  // suffix, which leaves just the dot and the date.
  f.ebootMonth = 0;
  f.hwRevision = "";
  f.osMinor = "";
  f.osSuffix = "";
  state.CurrentImageInfo = fwtool::BuildBlock(f);
  EXPECT_THAT(Show().current,
              ElementsAre("SBOOT: No information\r\n", "EBOOT: No information\r\n", "OS: . ( May 14 2014 )\r\n"));
}

TEST_F(ShowImageInfoTest, FoundFlagsComeFromPresenceOnceAPackageWasLoaded) {
  const fwtool::BlockFields good = Fields("11", "05", "C2", 2013, 3, 7);
  state.NewSbootInfo = state.NewEbootInfo = state.NewNkInfo = fwtool::BuildBlock(good);
  // Names are set but a package block was loaded: the presence bits decide.
  SetWideText(state.SbootFile, u"SBOOT.OUT");
  // A loaded package block makes the presence bits decide, so SBOOT is not found despite its name,
  // and EBOOT and NK are found without names.
  state.PackageInfoLoaded = 1;
  state.ImagePresence = PRESENT_EBOOT | PRESENT_NK | 0x04;
  EXPECT_THAT(Show().fresh, ElementsAre("SBOOT: Not found\r\n", "EBOOT: 11.05.C2 ( Mar 07 2013 )\r\n",
                                        "OS: 11.05.C2 ( Mar 07 2013 )\r\n"));
  // Without a loaded package block the names decide.
  state.PackageInfoLoaded = 0;
  // Now only the SBOOT name is set, so EBOOT and NK are not found even though their presence bits
  // are still on.
  EXPECT_THAT(Show().fresh,
              ElementsAre("SBOOT: 11.05.C2 ( Mar 07 2013 )\r\n", "EBOOT: Not found\r\n", "OS: Not found\r\n"));
}

TEST_F(ShowImageInfoTest, AfterAScanOfAPackageWithoutSboot) {
  const fwtool::BlockFields good = Fields("11", "05", "C2", 2013, 3, 7);
  // The package holds EBOOT and NK blocks but no SBOOT block.
  WriteCard("TZ1.PFU", Package(nullptr, &good, &good));
  EXPECT_EQ(ScanImage(ctx), ERR_FILE_NOTFOUND);  // the gate refuses a package without SBOOT
  // Drops the scan's debug lines so that only what Show writes remains.
  ClearLines();
  // Although the scan failed, the new lines follow what the package validation left: EBOOT and OS
  // are dated, and SBOOT is not found.
  EXPECT_THAT(Show().fresh, ElementsAre("SBOOT: Not found\r\n", "EBOOT: 11.05.C2 ( Mar 07 2013 )\r\n",
                                        "OS: 11.05.C2 ( Mar 07 2013 )\r\n"));
}

}  // namespace
}  // namespace firmloader
