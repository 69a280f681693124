#include "fwimage/builder.h"

#include <algorithm>
#include <fstream>
#include <span>
#include <stdexcept>

#include "common/le_bytes.h"
#include "fwimage/image_validation.h"
#include "fwimage/package_validation.h"

namespace fwtool {
namespace layout = firmloader::block_layout;

namespace {

void PutU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  if (!common::WriteLe32(bytes, offset, value)) throw std::out_of_range("PutU32 beyond the buffer");
}

void PutText(firmloader::ImageInfoBlock& block, firmloader::BlockTextField field, const std::string& text,
             const char* name) {
  if (text.size() > field.width) {
    throw std::invalid_argument(std::string(name) + ": text longer than its field of " + std::to_string(field.width) +
                                " bytes");
  }
  std::copy(text.begin(), text.end(), block.bytes.begin() + static_cast<std::ptrdiff_t>(field.offset));
}

const firmloader::ImageLimits& Limits(ImageType type) {
  switch (type) {
    case ImageType::sboot:
      return *firmloader::LimitsOfKind(firmloader::ImageKind::sboot);
    case ImageType::eboot:
      return *firmloader::LimitsOfKind(firmloader::ImageKind::eboot);
    case ImageType::nk:
      break;
  }
  return *firmloader::LimitsOfKind(firmloader::ImageKind::flashImage);
}

std::uint32_t Middle(std::uint32_t low, std::uint32_t high) { return low + (high - low) / 2; }

}  // namespace

firmloader::ImageInfoBlock BuildBlock(const BlockFields& f) {
  firmloader::ImageInfoBlock block;
  PutU32(block.bytes, layout::kOsYear, static_cast<std::uint32_t>(f.osYear));
  PutU32(block.bytes, layout::kOsMonth, f.osMonth);
  PutU32(block.bytes, layout::kOsDay, static_cast<std::uint32_t>(f.osDay));
  PutU32(block.bytes, layout::kEbootYear, static_cast<std::uint32_t>(f.ebootYear));
  PutU32(block.bytes, layout::kEbootMonth, f.ebootMonth);
  PutU32(block.bytes, layout::kEbootDay, static_cast<std::uint32_t>(f.ebootDay));
  PutText(block, layout::kHwRevision, f.hwRevision, "hwRevision");
  PutText(block, layout::kOsMinor, f.osMinor, "osMinor");
  PutText(block, layout::kEbootMinor, f.ebootMinor, "ebootMinor");
  PutText(block, layout::kSbootMinor, f.sbootMinor, "sbootMinor");
  PutText(block, layout::kOsSuffix, f.osSuffix, "osSuffix");
  PutText(block, layout::kSbootSuffix, f.sbootSuffix, "sbootSuffix");
  PutText(block, layout::kEbootSuffix, f.ebootSuffix, "ebootSuffix");
  PutText(block, layout::kMagic, f.magic, "magic");
  PutU32(block.bytes, layout::kSbootYear, static_cast<std::uint32_t>(f.sbootYear));
  PutU32(block.bytes, layout::kSbootMonth, f.sbootMonth);
  PutU32(block.bytes, layout::kSbootDay, static_cast<std::uint32_t>(f.sbootDay));
  return block;
}

std::uint32_t DefaultSize(ImageType type) { return Limits(type).minSize; }
std::uint32_t DefaultTocAddress(ImageType type) {
  return Middle(Limits(type).minTocAddress, Limits(type).maxTocAddress);
}
std::uint32_t DefaultTocOffset(ImageType type) { return Middle(Limits(type).minTocOffset, Limits(type).maxTocOffset); }

std::vector<std::uint8_t> FileImage::Flatten() const {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(length), 0);
  for (const Chunk& chunk : chunks) {
    for (std::size_t i = 0; i < chunk.bytes.size() && chunk.offset + i < length; ++i) {
      out[static_cast<std::size_t>(chunk.offset + i)] = chunk.bytes[i];
    }
  }
  return out;
}

FileImage BuildImage(const ImageRecipe& recipe) {
  namespace il = firmloader::image_layout;
  FileImage image;
  image.length = recipe.size.value_or(DefaultSize(recipe.type));
  std::vector<std::uint8_t> head(il::kInfoBlock + firmloader::kImageInfoBlockSize, 0);
  PutU32(head, il::kRomSignature, recipe.romSignature);
  PutU32(head, il::kTocAddress, recipe.tocAddress.value_or(DefaultTocAddress(recipe.type)));
  PutU32(head, il::kTocOffset, recipe.tocOffset.value_or(DefaultTocOffset(recipe.type)));
  if (recipe.writeBlock) {
    const firmloader::ImageInfoBlock block = BuildBlock(recipe.block);
    std::copy(block.bytes.begin(), block.bytes.end(), head.begin() + il::kInfoBlock);
  }
  if (head.size() > image.length) head.resize(static_cast<std::size_t>(image.length));  // a short file
  image.chunks.push_back({0, std::move(head)});
  return image;
}

PartPlacement PlaceParts(const PackageRecipe& recipe) {
  PartPlacement placement;
  std::uint64_t next = firmloader::kPackageHeaderSize;
  auto place = [&](const std::optional<FileImage>& part) -> std::uint32_t {
    if (!part) return 0;
    if (next > 0xFFFFFFFFu) throw std::invalid_argument("package parts beyond 4 GiB");
    const auto at = static_cast<std::uint32_t>(next);
    next += part->length;
    return at;
  };
  placement.sboot = place(recipe.sboot);
  placement.eboot = place(recipe.eboot);
  placement.nk = place(recipe.nk);
  return placement;
}

FileImage BuildPackage(const PackageRecipe& recipe) {
  namespace pl = firmloader::package_layout;
  const PartPlacement placement = PlaceParts(recipe);
  FileImage package;
  std::vector<std::uint8_t> header(firmloader::kPackageHeaderSize, 0);
  PutU32(header, pl::kSbootOffset, recipe.sbootOffset.value_or(placement.sboot));
  PutU32(header, pl::kEbootOffset, recipe.ebootOffset.value_or(placement.eboot));
  PutU32(header, pl::kNkOffset, recipe.nkOffset.value_or(placement.nk));
  package.chunks.push_back({0, std::move(header)});
  package.length = firmloader::kPackageHeaderSize;
  auto add = [&](const std::optional<FileImage>& part, std::uint32_t at) {
    if (!part) return;
    for (const FileImage::Chunk& chunk : part->chunks) {
      if (chunk.offset >= part->length) continue;
      FileImage::Chunk placed{at + chunk.offset, chunk.bytes};
      if (chunk.offset + placed.bytes.size() > part->length) {
        placed.bytes.resize(static_cast<std::size_t>(part->length - chunk.offset));
      }
      package.chunks.push_back(std::move(placed));
    }
    package.length = std::max<std::uint64_t>(package.length, at + part->length);
  };
  add(recipe.sboot, placement.sboot);
  add(recipe.eboot, placement.eboot);
  add(recipe.nk, placement.nk);
  if (recipe.length) package.length = *recipe.length;
  return package;
}

// A package addresses its parts with 32-bit offsets: no part can be larger.
constexpr std::uint64_t kMaxReadLength = 0xFFFFFFFFu;

void WriteFile(const std::filesystem::path& path, const FileImage& image) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + path.string());
    for (const FileImage::Chunk& chunk : image.chunks) {
      if (chunk.offset >= image.length) continue;
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(chunk.bytes.size(), image.length - chunk.offset));
      out.seekp(static_cast<std::streamoff>(chunk.offset));
      out.write(reinterpret_cast<const char*>(chunk.bytes.data()), static_cast<std::streamsize>(n));
    }
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
  // The rest of the length is a hole of zeros.
  std::error_code error;
  std::filesystem::resize_file(path, image.length, error);
  if (error) throw std::runtime_error("cannot size " + path.string() + ": " + error.message());
}

FileImage ReadFile(const std::filesystem::path& path) {
  // Only a regular file is read: a pipe or a device could block or never end.
  std::error_code typeError;
  if (!std::filesystem::is_regular_file(std::filesystem::status(path, typeError))) {
    throw std::runtime_error(path.string() + ": not a regular file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  // Keep only the pages that hold a non-zero byte, so large, mostly empty images stay sparse.
  constexpr std::size_t kPage = 4096;
  FileImage image;
  std::vector<std::uint8_t> page(kPage);
  while (in) {
    in.read(reinterpret_cast<char*>(page.data()), static_cast<std::streamsize>(kPage));
    const auto n = static_cast<std::size_t>(in.gcount());
    if (n == 0) break;
    if (std::any_of(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(n),
                    [](std::uint8_t b) { return b != 0; })) {
      if (!image.chunks.empty() && image.chunks.back().offset + image.chunks.back().bytes.size() == image.length) {
        image.chunks.back().bytes.insert(image.chunks.back().bytes.end(), page.begin(),
                                         page.begin() + static_cast<std::ptrdiff_t>(n));
      } else {
        image.chunks.push_back(
            {image.length, std::vector<std::uint8_t>(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(n))});
      }
    }
    image.length += n;
    if (image.length > kMaxReadLength) throw std::runtime_error(path.string() + ": larger than 4 GiB");
  }
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return image;
}

}  // namespace fwtool
