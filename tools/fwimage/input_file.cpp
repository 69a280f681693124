#include "tools/fwimage/input_file.h"

#include <algorithm>
#include <new>
#include <vector>

namespace fwtool {

namespace {

// Pages of zeros are left out of a FileImage; the rest is kept page by page.
constexpr std::size_t kPage = 4096;
constexpr std::size_t kBlock = 16 * kPage;

// Appends the page at offset to image, joining it to the chunk that ends there.
void KeepPage(FileImage& image, std::uint64_t offset, std::span<const std::uint8_t> page) {
  if (!image.chunks.empty()) {
    FileImage::Chunk& last = image.chunks.back();
    if (last.offset + last.bytes.size() == offset) {
      last.bytes.insert(last.bytes.end(), page.begin(), page.end());
      return;
    }
  }
  image.chunks.push_back({offset, std::vector<std::uint8_t>(page.begin(), page.end())});
}

}  // namespace

std::optional<FileImage> ReadWholeFile(const std::string& path, std::uint64_t maxLength, std::string& error) {
  InputFile file;
  if (!file.Open(path, error)) return std::nullopt;
  const std::uint64_t length = file.Length();
  if (length > maxLength) {
    error = std::to_string(length) + " bytes, more than the " + std::to_string(maxLength) + " a package part can have";
    return std::nullopt;
  }
  FileImage image;
  try {
    std::vector<std::uint8_t> block(kBlock);
    // Up to the length it had when opened: a file that grows meanwhile is cut there.
    while (image.length < length) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), length - image.length));
      const std::optional<std::size_t> got = file.ReadAt(image.length, std::span(block).first(want), error);
      if (!got) return std::nullopt;
      if (*got == 0) break;  // it shrank meanwhile
      for (std::size_t at = 0; at < *got; at += kPage) {
        const std::span<const std::uint8_t> page = std::span(block).subspan(at, std::min(kPage, *got - at));
        if (std::any_of(page.begin(), page.end(), [](std::uint8_t b) { return b != 0; })) {
          KeepPage(image, image.length + at, page);
        }
      }
      image.length += *got;
    }
  } catch (const std::bad_alloc&) {
    error = std::to_string(length) + " bytes, more than this machine can hold in memory";
    return std::nullopt;
  }
  return image;
}

}  // namespace fwtool
