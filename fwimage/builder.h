// Builds TZ480 image files (SBOOT, EBOOT, NK) and firmware packages byte by
// byte, for release engineers and for tests. Files are described as a length
// and the chunks that are not zero, so multi-megabyte images are written
// sparsely and cheaply.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fwimage/image_info_block.h"
#include "platform/files/file_writer.h"

namespace fwtool {

// Every interpreted field of an ImageInfoBlock. Texts are written into their field without
// bounds other than the field's width: a text as long as the field is written without NUL,
// a longer one is refused (std::invalid_argument).
struct BlockFields {
  std::int32_t osYear = 2014;
  std::uint32_t osMonth = 5;
  std::int32_t osDay = 14;
  std::int32_t ebootYear = 2014;
  std::uint32_t ebootMonth = 5;
  std::int32_t ebootDay = 14;
  std::int32_t sbootYear = 2014;
  std::uint32_t sbootMonth = 5;
  std::int32_t sbootDay = 14;
  std::string hwRevision = "11";
  std::string osMinor = "05";
  std::string ebootMinor = "05";
  std::string sbootMinor = "05";
  std::string osSuffix = "C2";
  std::string sbootSuffix = "C2";
  std::string ebootSuffix = "C2";
  std::string magic = std::string(firmloader::kImageMagic);
};

// The 880 bytes of a block with the given fields (every other byte zero).
firmloader::ImageInfoBlock BuildBlock(const BlockFields& fields);

// Which image an ImageRecipe builds.
enum class ImageType { sboot, eboot, nk };

// An image file: unset values take the middle of the kind's accepted range (the size its
// lower end), so a default recipe yields an image that FirmLoader accepts.
struct ImageRecipe {
  ImageType type = ImageType::nk;
  std::optional<std::uint32_t> size;        // file length in bytes
  std::uint32_t romSignature = 0x43454345;  // "ECEC"
  std::optional<std::uint32_t> tocAddress;
  std::optional<std::uint32_t> tocOffset;
  BlockFields block;
  bool writeBlock = true;  // false: the block's 880 bytes stay zero
};

// A file as its length and the non-zero runs of bytes in it (later chunks overwrite earlier
// ones; bytes beyond length are cut off).
struct FileImage {
  struct Chunk {
    std::uint64_t offset;
    std::vector<std::uint8_t> bytes;
  };
  std::uint64_t length = 0;
  std::vector<Chunk> chunks;

  // All bytes of the file (for small files and comparisons).
  std::vector<std::uint8_t> Flatten() const;
};

// The default size, TOC address and TOC offset of each type.
std::uint32_t DefaultSize(ImageType type);
std::uint32_t DefaultTocAddress(ImageType type);
std::uint32_t DefaultTocOffset(ImageType type);

// The file an ImageRecipe describes: signature, TOC address and TOC offset at 64/68/72,
// the block at 256.
FileImage BuildImage(const ImageRecipe& recipe);

// A package: a 48-byte header naming the parts' offsets, the parts placed one after the
// other behind it in the order SBOOT, EBOOT, NK. An offset given here replaces the one the
// header would name (the part, if any, is still placed where it would be).
struct PackageRecipe {
  std::optional<FileImage> sboot;
  std::optional<FileImage> eboot;
  std::optional<FileImage> nk;
  std::optional<std::uint32_t> sbootOffset;
  std::optional<std::uint32_t> ebootOffset;
  std::optional<std::uint32_t> nkOffset;
  std::optional<std::uint64_t> length;  // cut or extend the file to this length
};

// The package a PackageRecipe describes.
FileImage BuildPackage(const PackageRecipe& recipe);

// Where the parts of BuildPackage(recipe) start in the file (0 for an absent part).
struct PartPlacement {
  std::uint32_t sboot = 0, eboot = 0, nk = 0;
};
PartPlacement PlaceParts(const PackageRecipe& recipe);

// Writes image to path, created or replaced, through a temporary file in the
// same folder that is synced and renamed into place, so that nothing but the
// whole file ever stands under the name; zero runs become holes. Only a regular
// file is replaced: a link, folder, pipe or device under the name is refused
// (notRegular) and left as it is. On failure error holds the reason.
platform::WriteFailure WriteFile(const std::filesystem::path& path, const FileImage& image, std::string& error);

}  // namespace fwtool
