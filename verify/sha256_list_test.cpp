/*
 * Tests Sha256List::Parse on a table of LineCase values, comparing the kept entries and the
 * malformed lines' reasons in order through ExpectParsed. Further tests check the line numbers of
 * malformed lines and Check's verdict for each kind of name. The last test writes entries with
 * FormatSha256List and parses the text back, so the writer and the reader are checked against each
 * other.
 */
#include "verify/sha256_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace auditor {

namespace {

// kA is a valid lower-case digest of 64 digits; kB has the same length but differs in its last
// character, so the two never compare equal.
const std::string kA(64, 'a');
const std::string kB = std::string(63, 'b') + "0";

// One parse case: the expected entries are compared field by field, and the reasons are compared
// as whole strings, so the wording of each reason is part of what is checked.
struct LineCase {
  const char* what;
  std::string text;
  std::vector<Sha256Entry> entries;  // expected, in order
  std::vector<std::string> reasons;  // of the malformed lines, in order
};

// SCOPED_TRACE tags every failure with the case's label; ASSERT_EQ on the size stops the case
// before the loop could index past the parsed entries.
void ExpectParsed(const LineCase& c) {
  SCOPED_TRACE(c.what);
  const Sha256List list = Sha256List::Parse(c.text);
  ASSERT_EQ(list.Entries().size(), c.entries.size());
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    EXPECT_EQ(list.Entries()[i].name, c.entries[i].name);
    EXPECT_EQ(list.Entries()[i].digest, c.entries[i].digest);
  }
  std::vector<std::string> reasons;
  for (const MalformedLine& line : list.Malformed()) reasons.push_back(line.reason);
  EXPECT_EQ(reasons, c.reasons);
}

TEST(Sha256List, ReadsTheLinesSha256sumWritesAndChecks) {
  // In "escaped name", the line begins with '\', so "\\\\" becomes one backslash and "\\n" and
  // "\\r" become LF and CR; the next case shows the same sequence taken literally without that
  // leading '\'.
  const std::vector<LineCase> cases = {
      {"text and binary markers, LF", kA + "  NK.out\n" + kB + " *EB.out\n", {{"NK.out", kA}, {"EB.out", kB}}, {}},
      {"CR LF line ends, no end on the last line",
       kA + "  NK.out\r\n" + kB + "  EB.out",
       {{"NK.out", kA}, {"EB.out", kB}},
       {}},
      {"upper-case digest read in lower case", std::string(64, 'A') + "  NK.out\n", {{"NK.out", kA}}, {}},
      {"name with blanks kept whole", kA + "  NK release 2.out\n", {{"NK release 2.out", kA}}, {}},
      {"leading ./ dropped", kA + "  ./NK.out\n", {{"NK.out", kA}}, {}},
      {"every leading ./ dropped", kA + "  ././NK.out\n", {{"NK.out", kA}}, {}},
      {"comment skipped", "# made by the release job\n" + kA + "  NK.out\n", {{"NK.out", kA}}, {}},
      {"escaped name", "\\" + kA + "  a\\\\b\\nc\\rd\n", {{"a\\b\nc\rd", kA}}, {}},
      {"backslash in an unescaped name taken as it is", kA + "  a\\nb\n", {{"a\\nb", kA}}, {}},
  };
  for (const LineCase& c : cases) ExpectParsed(c);
}

TEST(Sha256List, KeepsEveryOtherLineAsMalformedWithItsReason) {
  // In the last case both lines stay in Entries() and the second also yields a reason, so a line
  // can be counted both ways.
  const std::vector<LineCase> cases = {
      {"empty line", kA + "  NK.out\n\n", {{"NK.out", kA}}, {"an empty line"}},
      {"MD5 digest",
       std::string(32, 'a') + "  NK.out\n",
       {},
       {"the digest has 32 hexadecimal digits; a SHA-256 has 64"}},
      {"tagged form",
       "SHA256 (NK.out) = " + kA + "\n",
       {},
       {"a line in the tagged form (sha256sum --tag), which is not read"}},
      {"no digest", "NK.out\n", {}, {"the line does not begin with a digest"}},
      {"one blank", kA + " NK.out\n", {}, {"the digest is not followed by two blanks, or by a blank and '*'"}},
      {"tab", kA + "\tNK.out\n", {}, {"the digest is not followed by two blanks, or by a blank and '*'"}},
      {"digest only", kA + "\n", {}, {"the digest is not followed by two blanks, or by a blank and '*'"}},
      {"no name", kA + "  \n", {}, {"no file name after the digest"}},
      {"only ./", kA + "  ./\n", {}, {"no file name after the digest"}},
      {"only ././", kA + "  ././\n", {}, {"no file name after the digest"}},
      {"zero byte", kA + "  NK" + std::string(1, '\0') + ".out\n", {}, {"the name holds a zero byte"}},
      {"bad escape",
       "\\" + kA + "  a\\tb\n",
       {},
       {"the name holds a backslash that escapes nothing it may (\\\\, \\n or \\r)"}},
      {"escape at the end",
       "\\" + kA + "  ab\\\n",
       {},
       {"the name holds a backslash that escapes nothing it may (\\\\, \\n or \\r)"}},
      {"a name twice, differently",
       kA + "  NK.out\n" + kB + "  NK.out\n",
       {{"NK.out", kA}, {"NK.out", kB}},
       {"lists NK.out again, with another digest"}},
  };
  for (const LineCase& c : cases) ExpectParsed(c);
  const Sha256List list = Sha256List::Parse(kA + "  NK.out\n\nbad\n");
  ASSERT_EQ(list.Malformed().size(), 2u);
  EXPECT_EQ(list.Malformed()[0].number, 2u);
  EXPECT_EQ(list.Malformed()[1].number, 3u);
}

TEST(Sha256List, ChecksAFileByNameAndDigest) {
  // NK.out is listed once; EB.out twice, with kA then kB; SB.out twice, both times with kB.
  const Sha256List list = Sha256List::Parse(kA + "  NK.out\n" + kA + "  EB.out\n" + kB + "  EB.out\n" + kB +
                                            "  SB.out\n" + kB + "  SB.out\n");
  EXPECT_EQ(list.Check("NK.out", kA), ListedDigest::kMatches);
  EXPECT_EQ(list.Check("NK.out", kB), ListedDigest::kDiffers);
  // Names are compared exactly, so a case difference means the name is not listed.
  EXPECT_EQ(list.Check("nk.out", kA), ListedDigest::kNotListed);
  EXPECT_EQ(list.Check("FirmLoader.exe", kA), ListedDigest::kNotListed);
  // Listed twice with two digests: neither is believed.
  EXPECT_EQ(list.Check("EB.out", kA), ListedDigest::kDiffers);
  EXPECT_EQ(list.Check("EB.out", kB), ListedDigest::kDiffers);
  // Listed twice alike: as once.
  EXPECT_EQ(list.Check("SB.out", kB), ListedDigest::kMatches);
  // The report's wording for a verdict is fixed text.
  EXPECT_STREQ(ListedDigestName(ListedDigest::kNotListed), "not listed");
}

TEST(Sha256List, WritesWhatItReadsBackEscapingAsSha256sumDoes) {
  const std::vector<Sha256Entry> entries = {
      {"NK.out", kA}, {"EB 2.out", kB}, {"back\\slash.out", kA}, {"line\nfeed\rreturn.out", kB}, {"*star", kA}};
  const std::string text = FormatSha256List(entries);
  // The first two lines are written unescaped: 64 + 2 + 6 + 1 = 73 bytes and 64 + 2 + 8 + 1 = 75
  // bytes, 148 in all, which is 2 * 72 + 4.
  EXPECT_EQ(text.substr(0, 2 * 72 + 4), kA + "  NK.out\n" + kB + "  EB 2.out\n");
  // The search begins with "\n", so the escaped line must start right after the previous line's
  // end with '\'.
  EXPECT_NE(text.find("\n\\" + kA + "  back\\\\slash.out\n"), std::string::npos);
  EXPECT_NE(text.find("\n\\" + kB + "  line\\nfeed\\rreturn.out\n"), std::string::npos);
  // Reading back "*star" whole shows that '*' after two blanks belongs to the name and is not a
  // binary marker.
  const Sha256List list = Sha256List::Parse(text);
  EXPECT_TRUE(list.Malformed().empty());
  ASSERT_EQ(list.Entries().size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(list.Entries()[i].name, entries[i].name);
    EXPECT_EQ(list.Check(entries[i].name, entries[i].digest), ListedDigest::kMatches);
  }
  // An empty list of entries is written as empty text.
  EXPECT_EQ(FormatSha256List({}), "");
}

}  // namespace

}  // namespace auditor
