/*
 * Builds firmware image and package files in memory as a length plus a list of byte chunks, then
 * writes them to disk. BuildBlock fills an ImageInfoBlock field by field through PutU32 and
 * PutText. BuildImage puts the ROM signature, the TOC words and that block into one head chunk,
 * with unset values taken from firmloader's limits for the kind. BuildPackage asks PlaceParts
 * where each part starts, writes those offsets into a header chunk and copies each part's chunks,
 * shifted to its place. WriteFile walks the chunk list from start to end, writing chunk bytes or
 * zero runs through platform::OutputFile and committing once at the end.
 */
#include "fwimage/builder.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string_view>

#include "common/le_bytes.h"
#include "fwimage/image_validation.h"
#include "fwimage/package_validation.h"

namespace fwtool {
namespace layout = firmloader::block_layout;

namespace {

// Throws when WriteLe32 reports that the four bytes do not fit, so a layout offset past the buffer
// fails loudly instead of being dropped.
void PutU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  if (!common::WriteLe32(bytes, offset, value)) throw std::out_of_range("PutU32 beyond the buffer");
}

// Only the text's own bytes are copied from field.offset on; the bytes after it are left as the
// block holds them, so a text exactly field.width long ends without a NUL.
void PutText(firmloader::ImageInfoBlock& block, firmloader::BlockTextField field, const std::string& text,
             const char* name) {
  if (text.size() > field.width) {
    throw std::invalid_argument(std::string(name) + ": text longer than its field of " + std::to_string(field.width) +
                                " bytes");
  }
  std::copy(text.begin(), text.end(), block.bytes.begin() + static_cast<std::ptrdiff_t>(field.offset));
}

// nk, and any value outside the enum, falls through to the flashImage limits.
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

// Adds half the distance to low rather than halving low + high, which cannot overflow for values
// near 4 GiB: low 0x80000000 and high 0x80100000 give 0x80080000. Needs low <= high.
std::uint32_t Middle(std::uint32_t low, std::uint32_t high) { return low + (high - low) / 2; }

}  // namespace

firmloader::ImageInfoBlock BuildBlock(const BlockFields& f) {
  firmloader::ImageInfoBlock block;
  // The signed year and day fields are stored as their two's-complement bits, so -1 becomes
  // 0xFFFFFFFF.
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

// The default size is the lower end of the kind's size range; TOC address and offset take the
// middle of theirs.
std::uint32_t DefaultSize(ImageType type) { return Limits(type).minSize; }
std::uint32_t DefaultTocAddress(ImageType type) {
  return Middle(Limits(type).minTocAddress, Limits(type).maxTocAddress);
}
std::uint32_t DefaultTocOffset(ImageType type) { return Middle(Limits(type).minTocOffset, Limits(type).maxTocOffset); }

std::vector<std::uint8_t> FileImage::Flatten() const {
  // Bytes no chunk covers stay zero; chunks are applied in order, so a later chunk overwrites an
  // earlier one.
  std::vector<std::uint8_t> out(static_cast<std::size_t>(length), 0);
  for (const Chunk& chunk : chunks) {
    // Bytes at or past length are dropped, even when a chunk runs past it.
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
  // The head spans every fixed field up to the end of the info block, so a single chunk holds all
  // non-zero bytes of the image.
  std::vector<std::uint8_t> head(il::kInfoBlock + firmloader::kImageInfoBlockSize, 0);
  PutU32(head, il::kRomSignature, recipe.romSignature);
  PutU32(head, il::kTocAddress, recipe.tocAddress.value_or(DefaultTocAddress(recipe.type)));
  PutU32(head, il::kTocOffset, recipe.tocOffset.value_or(DefaultTocOffset(recipe.type)));
  // Without the block, its bytes in head stay zero.
  if (recipe.writeBlock) {
    const firmloader::ImageInfoBlock block = BuildBlock(recipe.block);
    std::copy(block.bytes.begin(), block.bytes.end(), head.begin() + il::kInfoBlock);
  }
  // A size smaller than the head cuts the head down to it: with size 70 the TOC offset word at 72
  // is lost, and only a size of at least 76 keeps all three words.
  if (head.size() > image.length) head.resize(static_cast<std::size_t>(image.length));  // a short file
  image.chunks.push_back({0, std::move(head)});
  return image;
}

PartPlacement PlaceParts(const PackageRecipe& recipe) {
  PartPlacement placement;
  // The running offset is 64-bit, so the 4 GiB check below can see a sum that a 32-bit offset
  // would have wrapped.
  std::uint64_t next = firmloader::kPackageHeaderSize;
  auto place = [&](const std::optional<FileImage>& part) -> std::uint32_t {
    // An absent part is placed at 0 and does not advance the offset: SBOOT of 60000 bytes and NK
    // only give 48 and 60048.
    if (!part) return 0;
    // Only the start of a part must fit in 32 bits; its end may lie beyond.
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
  // Header overrides change only the offsets written here; the parts are still copied to the
  // places PlaceParts chose.
  PutU32(header, pl::kSbootOffset, recipe.sbootOffset.value_or(placement.sboot));
  PutU32(header, pl::kEbootOffset, recipe.ebootOffset.value_or(placement.eboot));
  PutU32(header, pl::kNkOffset, recipe.nkOffset.value_or(placement.nk));
  package.chunks.push_back({0, std::move(header)});
  package.length = firmloader::kPackageHeaderSize;
  auto add = [&](const std::optional<FileImage>& part, std::uint32_t at) {
    if (!part) return;
    for (const FileImage::Chunk& chunk : part->chunks) {
      // A chunk starting at or past the part's length is skipped.
      if (chunk.offset >= part->length) continue;
      FileImage::Chunk placed{at + chunk.offset, chunk.bytes};
      // A chunk running past the part's length is trimmed, so no bytes spill into the part placed
      // after it.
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
  // The override replaces the computed length whether shorter or longer; chunks past it stay in
  // the list but Flatten and WriteFile clip them.
  if (recipe.length) package.length = *recipe.length;
  return package;
}

platform::WriteFailure WriteFile(const std::filesystem::path& path, const FileImage& image, std::string& error) {
  platform::OutputFile out;
  if (const platform::WriteFailure failure =
          out.Open(path.parent_path().string(), path.filename().string(), true, error);
      failure != platform::WriteFailure::none) {
    return failure;
  }
  // The file from start to end, cut where a chunk begins or ends: each piece is
  // a part of the last chunk that covers it, or zeros.
  std::vector<std::uint64_t> cuts = {0, image.length};
  // Every chunk start and end, clipped to the length, becomes a cut; between two neighbouring cuts
  // each chunk either covers the whole piece or none of it.
  for (const FileImage::Chunk& chunk : image.chunks) {
    cuts.push_back(std::min(chunk.offset, image.length));
    cuts.push_back(std::min(chunk.offset + chunk.bytes.size(), image.length));
  }
  std::sort(cuts.begin(), cuts.end());
  // With cuts sorted and unique, no piece is empty. Length 12 and chunks {2, 4 bytes}, {4, 2
  // bytes}, {9, 5 bytes} give cuts 0, 2, 4, 6, 9, 12.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const std::uint64_t from = cuts[i];
    const std::uint64_t to = cuts[i + 1];
    // Searching from the back picks the last chunk covering the piece, the same overwrite order as
    // Flatten: piece 4..6 comes from the chunk at 4, not the one at 2.
    const auto covering = std::find_if(image.chunks.rbegin(), image.chunks.rend(), [&](const FileImage::Chunk& c) {
      return c.offset <= from && from < c.offset + c.bytes.size();
    });
    const bool written = covering == image.chunks.rend()
                             ? out.AppendZeros(to - from, error)
                             : out.Write(std::string_view(reinterpret_cast<const char*>(covering->bytes.data()) +
                                                              (from - covering->offset),
                                                          static_cast<std::size_t>(to - from)),
                                         error);
    // Any failed piece is reported as a system failure, with error filled by OutputFile.
    if (!written) return platform::WriteFailure::system;
  }
  // The file is committed only after every piece has been written, and the result of Commit is
  // returned as it is.
  return out.Commit(error);
}

}  // namespace fwtool
