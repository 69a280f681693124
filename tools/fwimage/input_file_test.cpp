/*
 * Tests for the input-file layer: ReadWholeFile keeps only the pages with a nonzero byte,
 * ReadWholeFile refuses anything but a regular file within its length limit, and InputFile::ReadAt
 * returns short counts at the end of the file.
 */
#include "tools/fwimage/input_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "testing/test_support.h"

namespace fwtool {
namespace {

using testing_support::TempDir;

// The file is 5 * 4096 + 100 = 20580 bytes. The nonzero bytes fall in page 0 (offset 10), page 3
// (offset 12288) and the 100-byte tail (the last byte), so exactly three chunks remain. Flatten
// must restore the zeros in between.
TEST(ReadWholeFile, KeepsOnlyThePagesThatAreNotAllZero) {
  TempDir temp;
  std::string bytes(5 * 4096 + 100, '\0');
  bytes[10] = 1;
  bytes[std::size_t{3} * 4096] = 2;
  bytes.back() = 3;
  std::string error;
  const std::optional<FileImage> image = ReadWholeFile(temp.Write("img", bytes), kMaxPartLength, error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->length, bytes.size());
  ASSERT_EQ(image->chunks.size(), 3u);
  EXPECT_EQ(image->chunks[1].offset, 3u * 4096);
  EXPECT_EQ(image->chunks[2].bytes.size(), 100u);
  const std::vector<std::uint8_t> flat = image->Flatten();
  EXPECT_EQ(std::string(flat.begin(), flat.end()), bytes);
}

// The limit is 100, so the 101-byte file is refused for its length alone. The fifo has no writer
// and /dev/zero never ends, so either one would hang the test if it were opened and read.
TEST(ReadWholeFile, RefusesUnreadAnythingButARegularFileOfItsLength) {
  TempDir temp;
  ASSERT_EQ(::mkfifo(temp.Join("fifo").c_str(), 0600), 0);  // no writer: opening it must not wait
  temp.MakeDir("folder");
  temp.Write("long", std::string(101, 'x'));
  const std::pair<std::string, const char*> cases[] = {
      {temp.Join("fifo"), "it is not a regular file"},
      {temp.Join("folder"), "it is a folder"},
      {"/dev/zero", "it is not a regular file"},
      {temp.Join("missing"), "No such file or directory"},
      {temp.Join("long"), "101 bytes, more than the 100 a package part can have"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_FALSE(ReadWholeFile(path, 100, error));
    EXPECT_EQ(error, reason);
  }
}

TEST(InputFile, ReadsAtAnOffsetAndFewerBytesAtTheEnd) {
  TempDir temp;
  InputFile file;
  std::string error;
  ASSERT_TRUE(file.Open(temp.Write("f", "0123456789"), error)) << error;
  EXPECT_EQ(file.Length(), 10u);
  std::vector<std::uint8_t> bytes(4);
  // Only '8' and '9' lie past offset 8 in the 10 bytes, so the count is 2. Offset 20 is past the
  // end and gives 0, not an error.
  EXPECT_EQ(file.ReadAt(8, bytes, error), 2u);
  EXPECT_EQ(bytes[0], '8');
  EXPECT_EQ(file.ReadAt(20, bytes, error), 0u);
}

}  // namespace
}  // namespace fwtool
