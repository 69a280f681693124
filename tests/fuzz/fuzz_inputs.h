// The byte layouts of the fuzz targets' inputs that carry more than one file
// or setting. The targets decode them; the seed maker encodes files made with
// the fwimage builder. Decoding never fails: missing bytes count as zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/memory/memory_device_file_system.h"

namespace fuzzing {

using Bytes = std::vector<std::uint8_t>;

// Device faults, packed into the low bits of a flags byte (failing read and seek 0..3).
using Faults = platform::MemoryDeviceFaults;

// A message and the sizes of the pieces it is digested in.
// Layout: plan length (byte, 1 + value % 8, fewer when the input ends), the plan's bytes,
// then the message. A plan byte of 0..191 is a piece of that many bytes, 192..255 one of
// (value - 191) * 64 bytes (up to 4032: many blocks in one call).
struct Md5PiecesInput {
  Bytes plan;  // 0..8 piece sizes, as plan bytes
  Bytes message;
};
Md5PiecesInput DecodeMd5Pieces(std::span<const std::uint8_t> data);
Bytes Encode(const Md5PiecesInput& input);
// The size of the piece a plan byte stands for.
std::uint32_t PieceSize(std::uint8_t planByte);

// One image file given to CheckImageFile.
// Layout: kind (byte, taken modulo 9), flags (bit 0 new panel, bit 1 open fails, bits 2-3
// failing read, bits 4-5 failing seek), declared file length (LE 32), then the file's first bytes.
struct ImageFileInput {
  int kind = 0;
  bool newLcdPanel = false;
  Faults faults;
  std::uint32_t length = 0;
  Bytes bytes;
};
ImageFileInput DecodeImageFile(std::span<const std::uint8_t> data);
Bytes Encode(const ImageFileInput& input);

// One package given to CheckPFUImageFile.
// Layout: flags (bit 0 quiet, bit 1 new panel, bit 2 open fails, bits 3-4 failing read,
// bits 5-6 failing seek), then the whole package.
struct PackageInput {
  bool quiet = false;
  bool newLcdPanel = false;
  Faults faults;
  Bytes bytes;
};
PackageInput DecodePackage(std::span<const std::uint8_t> data);
Bytes Encode(const PackageInput& input);

// The state ShowImageInfo reads.
// Layout: flags (bit 0 PackageInfoLoaded, bits 1-3 SBOOT/EBOOT/NK file names set), the
// ImagePresence byte, then the blocks CurrentImageInfo, NewSbootInfo, NewEbootInfo, NewNkInfo
// (880 bytes each).
struct InfoTextInput {
  bool packageInfoLoaded = false;
  bool sbootNamed = false, ebootNamed = false, nkNamed = false;
  std::uint8_t presence = 0;
  Bytes blocks;  // up to 4 * 880 bytes
};
InfoTextInput DecodeInfoText(std::span<const std::uint8_t> data);
Bytes Encode(const InfoTextInput& input);

// A device for ScanImage: options, the region's package name and the files on the card and in the root.
// Layout: flags (bit 0 quiet, bit 1 new panel), package name length (byte) and its bytes, then
// entries until the data ends: where (bit 0 root, bit 1 name as UTF-16LE units), name length
// (byte, in bytes) and the name, declared file length (LE 32), count of bytes held (LE 16) and the bytes.
struct ScanInput {
  struct Entry {
    bool inRoot = false;
    std::u16string name;
    std::uint32_t length = 0;
    Bytes bytes;
  };
  bool quiet = false;
  bool newLcdPanel = false;
  std::string packageName;
  std::vector<Entry> entries;
};
ScanInput DecodeScan(std::span<const std::uint8_t> data);
Bytes Encode(const ScanInput& input);

}  // namespace fuzzing

namespace fuzzing {

// A whole FirmLoader run on a device held in memory.
// Layout: flags (bit 0 JSON report, bit 1 dry run, bit 2 --start, bit 3 no shared_args.bin,
// bit 4 shared_args.bin read-only, bit 5 mis1.bin present, bit 6 power.log cannot be written,
// bit 7 the device is restarting after a reboot), the check of the region from which it is lost
// (byte, 0: never), the device file system's faults (byte, as ImageFileInput's flags >> 1), the
// command line's length (byte) and its bytes (one UTF-16 unit each, Latin-1), the actions'
// length (LE 16) and the actions, mis1.bin's length (LE 16) and its bytes, the number of
// region patches (byte), each an offset (LE 16), a length (byte) and the bytes (the region is
// zeros elsewhere), then the card and root entries as in ScanInput until the data ends, with
// bit 2 of `where` marking a folder, bit 3 an unreadable file and bit 4 (before them) a key file
// of the device, trusted_keys/NAME (each unit of the name taken as a byte), not an entry.
struct FirmloaderRunInput {
  struct Patch {
    std::uint16_t offset = 0;
    Bytes bytes;
  };
  bool json = false, dryRun = false, start = false;
  bool noRegion = false, regionReadOnly = false, mis1Present = false;
  bool powerLogUnwritable = false, restarting = false;
  int loseRegionAtCheck = 0;
  Faults faults;
  std::u16string commandLine;
  std::string actions;
  Bytes mis1;
  std::vector<Patch> region;
  std::vector<ScanInput::Entry> entries;
  std::vector<std::uint8_t> entryKinds;  // per entry: 0 file, 1 folder, 2 unreadable, 3 key file
};
FirmloaderRunInput DecodeFirmloaderRun(std::span<const std::uint8_t> data);
Bytes Encode(const FirmloaderRunInput& input);

// A release folder held in memory, verified whole, and the test keys trusted.
// Layout: entries until the data ends, each a kind (byte, taken modulo 8: regular, folder,
// unreadable, held for writing, failing read, device, shrunk, or 7 for a key), then for a
// file the name's length (byte) and the name, the content's length (LE 16) and the content;
// for a key the test key's number (byte, taken modulo kAuditorTestKeyCount) to trust.
struct AuditorRunInput {
  struct Entry {
    int kind = 0;  // 0 to 6, as in the layout
    std::string name;
    Bytes bytes;
  };
  std::vector<Entry> entries;
  unsigned trusted = 0;  // bit n: test key n is trusted
};
// The kind byte of an AuditorRunInput's key.
inline constexpr std::uint8_t kAuditorRunKeyKind = 7;
AuditorRunInput DecodeAuditorRun(std::span<const std::uint8_t> data);
Bytes Encode(const AuditorRunInput& input);

}  // namespace fuzzing
