/*
 * Checks the builder byte by byte: words and block fields at their offsets, defaults inside each
 * kind's limits and the refusal of texts longer than their field. It also covers package placement
 * with header overrides and a cut length, and WriteFile's content, holes, replacement of an older
 * file and the absence of leftover temporaries. It also checks that a symbolic link or a missing
 * folder is refused. Files are written into a fresh testing_support::TempDir.
 */
#include "fwimage/builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/le_bytes.h"
#include "fwimage/image_validation.h"
#include "fwimage/package_validation.h"
#include "testing/test_support.h"

#include <sys/stat.h>

namespace fwtool {
namespace {

// Throws instead of returning a value when the word lies past the end, so a short file fails the
// test rather than reading outside the vector.
std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  const auto word = common::ReadLe32(bytes, at);
  if (!word) throw std::out_of_range("word beyond the file");
  return *word;
}

TEST(FwimageBuilderTest, ImageWordsAndBlockAtTheirOffsets) {
  ImageRecipe recipe;
  recipe.type = ImageType::eboot;
  recipe.size = 2000;
  recipe.romSignature = 0x11223344;
  recipe.tocAddress = 0x80001234;
  recipe.tocOffset = 0x25000;
  recipe.block.hwRevision = "10";
  const std::vector<std::uint8_t> bytes = BuildImage(recipe).Flatten();
  ASSERT_EQ(bytes.size(), 2000u);
  EXPECT_EQ(WordAt(bytes, 64), 0x11223344u);
  EXPECT_EQ(WordAt(bytes, 68), 0x80001234u);
  EXPECT_EQ(WordAt(bytes, 72), 0x25000u);
  // Bytes 51 and 52 of the block hold the hwRevision text "10" set above.
  EXPECT_EQ(bytes[256 + 51], '1');
  EXPECT_EQ(bytes[256 + 52], '0');
  EXPECT_EQ(bytes[256 + 171], 'T');
  // The last byte exists and is zero: the size of 2000 is kept although only the first 1136 bytes
  // carry fields.
  EXPECT_EQ(bytes[1999], 0);
}

TEST(FwimageBuilderTest, DefaultsLieInsideTheLimitsOfEachKind) {
  const std::pair<ImageType, firmloader::ImageKind> kinds[] = {{ImageType::sboot, firmloader::ImageKind::sboot},
                                                               {ImageType::eboot, firmloader::ImageKind::eboot},
                                                               {ImageType::nk, firmloader::ImageKind::flashImage}};
  for (const auto& [type, kind] : kinds) {
    // Labels a failure with the kind being checked.
    SCOPED_TRACE(firmloader::KindNumber(kind));
    const firmloader::ImageLimits& l = *firmloader::LimitsOfKind(kind);
    // DefaultSize is the kind's minSize, so these checks also catch a kind whose minSize exceeds
    // its maxSize.
    EXPECT_GE(DefaultSize(type), l.minSize);
    EXPECT_LE(DefaultSize(type), l.maxSize);
    EXPECT_GE(DefaultTocOffset(type), l.minTocOffset);
    EXPECT_LE(DefaultTocOffset(type), l.maxTocOffset);
    EXPECT_GE(DefaultTocAddress(type), l.minTocAddress);
    EXPECT_LE(DefaultTocAddress(type), l.maxTocAddress);
  }
}

TEST(FwimageBuilderTest, TextsLongerThanTheirFieldAreRefused) {
  BlockFields f;
  // The osSuffix field is five bytes wide.
  f.osSuffix = "ABCDE";  // as wide as the field: written without NUL
  EXPECT_EQ(BuildBlock(f).osSuffix(), "ABCDE");
  f.osSuffix = "ABCDEF";
  EXPECT_THROW(BuildBlock(f), std::invalid_argument);
  // osSuffix is emptied so that the 15-character magic is the only possible cause of the next
  // throw.
  f.osSuffix = "";
  f.magic = std::string(15, 'M');
  EXPECT_THROW(BuildBlock(f), std::invalid_argument);
}

TEST(FwimageBuilderTest, PackagePlacesPartsBehindTheHeader) {
  ImageRecipe sboot;
  sboot.type = ImageType::sboot;
  sboot.block.hwRevision = "10";
  ImageRecipe nk;
  nk.block.hwRevision = "11";
  PackageRecipe recipe;
  recipe.sboot = BuildImage(sboot);
  recipe.nk = BuildImage(nk);
  const PartPlacement at = PlaceParts(recipe);
  // SBOOT starts right behind the 48-byte header.
  EXPECT_EQ(at.sboot, 48u);
  EXPECT_EQ(at.eboot, 0u);
  // The absent EBOOT takes no room, so NK follows SBOOT's default size of 60000 bytes.
  EXPECT_EQ(at.nk, 48u + 60000u);
  const FileImage package = BuildPackage(recipe);
  // The package ends where NK's default size of 0xA00000 bytes ends.
  EXPECT_EQ(package.length, 48u + 60000u + 0xA00000u);
  const std::vector<std::uint8_t> bytes = package.Flatten();
  EXPECT_EQ(WordAt(bytes, firmloader::package_layout::kSbootOffset), 48u);
  EXPECT_EQ(WordAt(bytes, firmloader::package_layout::kEbootOffset), 0u);
  EXPECT_EQ(WordAt(bytes, firmloader::package_layout::kNkOffset), at.nk);
  // Byte 52 of each block tells the parts apart: '0' from SBOOT's hwRevision "10", '1' from NK's
  // "11".
  EXPECT_EQ(bytes[at.sboot + 256 + 52], '0');
  EXPECT_EQ(bytes[at.nk + 256 + 52], '1');
  // NK's default ROM signature lies 64 bytes into the part.
  EXPECT_EQ(WordAt(bytes, at.nk + 64), 0x43454345u);

  // Header offsets can be set apart from where the parts lie; the length can be cut.
  recipe.nkOffset = 0x12345678;
  recipe.ebootOffset = 7;
  // 100 bytes keep the whole 48-byte header, so the overridden offsets can still be read.
  recipe.length = 100;
  const std::vector<std::uint8_t> cut = BuildPackage(recipe).Flatten();
  ASSERT_EQ(cut.size(), 100u);
  EXPECT_EQ(WordAt(cut, firmloader::package_layout::kNkOffset), 0x12345678u);
  EXPECT_EQ(WordAt(cut, firmloader::package_layout::kEbootOffset), 7u);
}

// A file in one piece: holes where no chunk lies, the later of two overlapping
// chunks on top, bytes past the length cut.
TEST(FwimageBuilderTest, FilesAreWrittenWholeWithHoles) {
  testing_support::TempDir temp;
  // An NK image of 10 MiB with a single non-zero head chunk.
  const FileImage image = BuildImage(ImageRecipe{});  // an NK image of 10 MiB, nearly all zero
  std::string error;
  ASSERT_EQ(WriteFile(temp.Join("NK.OUT"), image, error), platform::WriteFailure::none) << error;
  const std::string written = temp.Read("NK.OUT");
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), image.Flatten());
  struct stat info {};
  ASSERT_EQ(::stat(temp.Join("NK.OUT").c_str(), &info), 0);
  // Fewer than 1 MiB of allocated 512-byte blocks shows that the zero runs were not written as
  // data; this relies on a file system that supports holes.
  EXPECT_LT(info.st_blocks * 512, 1 << 20) << "the zeros take no space";

  FileImage pieces;
  pieces.length = 12;
  pieces.chunks = {{2, {1, 1, 1, 1}}, {4, {2, 2}}, {9, {3, 3, 3, 3, 3}}};
  // The old content is longer than the new file, so a file written in place would keep bytes past
  // 12.
  temp.Write("pieces", "an older, longer file to be replaced");
  ASSERT_EQ(WriteFile(temp.Join("pieces"), pieces, error), platform::WriteFailure::none) << error;
  // Pieces 0..2 and 6..9 are zero, 2..4 come from the first chunk, 4..6 from the later second one,
  // and 9..12 from the third, cut at the length.
  EXPECT_EQ(temp.Read("pieces"), std::string("\0\0\1\1\2\2\0\0\0\3\3\3", 12));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) names.insert(entry.path().filename());
  // Only the two target names remain in the folder.
  EXPECT_EQ(names, (std::set<std::string>{"NK.OUT", "pieces"})) << "no temporary file is left";
}

TEST(FwimageBuilderTest, NothingIsWrittenThroughALinkOrIntoAMissingFolder) {
  testing_support::TempDir temp;
  const FileImage image = BuildImage(ImageRecipe{});
  temp.Write("kept", "kept");
  // NK.OUT is a symbolic link to the file named kept.
  std::filesystem::create_symlink(temp.Join("kept"), temp.Join("NK.OUT"));
  std::string error;
  EXPECT_EQ(WriteFile(temp.Join("NK.OUT"), image, error), platform::WriteFailure::notRegular);
  EXPECT_EQ(error, "it is a symbolic link");
  // The link's target is unchanged.
  EXPECT_EQ(temp.Read("kept"), "kept");
  EXPECT_EQ(WriteFile(temp.Join("no/such/folder/x"), image, error), platform::WriteFailure::system);
  // The message of a missing folder is the system's text for that error.
  EXPECT_EQ(error, "No such file or directory");
}

}  // namespace
}  // namespace fwtool
