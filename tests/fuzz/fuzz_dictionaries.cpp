#include "tests/fuzz/fuzz_dictionaries.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fwimage/format.h"
#include "fwimage/image_info_block.h"
#include "platform/crypto/key_checks.h"
#include "tests/fuzz/der_writer.h"
#include "updater/platform_shared_args.h"
#include "verify/checksum_manifest.h"
#include "verify/image_slot.h"
#include "verify/sha256_list.h"

namespace fuzzing {
namespace {

namespace fs = std::filesystem;

// One dictionary: its entries in the order added, each once.
class Dictionary {
 public:
  void Add(std::string_view word) {
    const std::string entry(word);
    for (const std::string& have : words_) {
      if (have == entry) return;
    }
    words_.push_back(entry);
  }
  void Add(std::initializer_list<std::string_view> words) {
    for (const std::string_view word : words) Add(word);
  }
  void Add(const Bytes& bytes) { Add(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())); }
  // The little-endian bytes of a 32-bit word.
  void AddWord32(std::uint32_t value) {
    Add(Bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
              static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
  }
  // Each unit of text as UTF-16LE.
  void AddWide(std::string_view text) {
    Bytes bytes;
    for (const char c : text) {
      bytes.push_back(static_cast<std::uint8_t>(c));
      bytes.push_back(0);
    }
    Add(bytes);
  }

  void Write(const fs::path& file) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "# Written by make_seed_corpus (scripts/fuzz --seeds) from the code's constants.\n";
    for (const std::string& word : words_) out << Quoted(word) << '\n';
    if (!out) throw std::runtime_error("cannot write " + file.string());
  }

 private:
  // The entry as libFuzzer reads it: printable ASCII as it is, other bytes as \xNN.
  static std::string Quoted(const std::string& word) {
    std::string text = "\"";
    for (const char c : word) {
      const auto b = static_cast<unsigned char>(c);
      if (b == '"' || b == '\\') {
        text += '\\';
        text += c;
      } else if (b >= 0x20 && b < 0x7F) {
        text += c;
      } else {
        char hex[5];
        (void)std::snprintf(hex, sizeof hex, "\\x%02X", b);
        text += hex;
      }
    }
    return text + "\"";
  }

  std::vector<std::string> words_;
};

// --- the auditor ---

// Manifest labels, line ends and a digest's text.
void AddManifestWords(Dictionary& d) {
  for (std::size_t i = 0; i < auditor::kImageSlotCount; ++i)
    d.Add(auditor::TraitsOf(static_cast<auditor::ImageSlot>(i)).label);
  d.Add({auditor::kStandardUpdaterLabel, auditor::kDownloadUpdaterLabel, " : ", "\r\n", "\n", "\r"});
  d.Add(std::string(auditor::ChecksumManifest::kDigestChars, '0'));
  d.Add("0123456789abcdef");
  d.Add(Bytes{0});
}

// The parts of release file names a run and the start-up scan recognise.
void AddReleaseNameWords(Dictionary& d) {
  d.Add({"out", "OUT", ".OUT", "exe", ".exe", "pfu", "PFU", ".PFU", "txt", ".txt", "nb0", ".nb0"});
  d.Add({"nk", "NK", "eb", "EB", "sb", "SB", "ip", "IP", "ipl", "IPL", "tz", "TZ", "qu", "QU", "quillbox", "QUILLBOX"});
  d.Add({"FirmLoader", "DLFirmLoad", "DLFirmLoader.exe", "FirmLoader.exe", "md5cs", "md5cs.txt", "TZ480"});
  d.Add(Bytes{0});  // the separator between names
}

// --- FirmLoader ---

// The information block's texts: the magic text, revisions, versions and suffixes, and dates.
void AddBlockWords(Dictionary& d) {
  std::string magic(firmloader::kImageMagic);
  d.Add(magic);
  magic.push_back('\0');
  d.Add(magic);
  for (const std::string_view revision : firmloader::AcceptedRevisions) {
    d.Add(revision);
    d.Add(std::string(revision) + '\0');
  }
  d.Add({"04", "05", "06", "07", "C1", "C2", "C9", "D0"});
  for (const std::uint32_t number : {1u, 5u, 12u, 13u, 2014u, 0xFFFFFFFFu}) d.AddWord32(number);
}

// The words an image file is checked by: its ROM signature and each kind's limits.
void AddImageWords(Dictionary& d) {
  d.AddWord32(firmloader::image_layout::kRomSignatureValue);
  for (const firmloader::ImageLimits* limits :
       {&firmloader::kSbootLimits, &firmloader::kEbootLimits, &firmloader::kFlashImageLimits}) {
    for (const std::uint32_t value : {limits->minSize, limits->maxSize, limits->minTocOffset, limits->maxTocOffset,
                                      limits->minTocAddress, limits->maxTocAddress}) {
      d.AddWord32(value);
    }
  }
}

// A package header's part offsets: the header's end and a part's block.
void AddPackageWords(Dictionary& d) {
  d.AddWord32(static_cast<std::uint32_t>(firmloader::kPackageHeaderSize));
  d.AddWord32(firmloader::package_layout::kBlockInPart);
  d.AddWord32(0);
}

// Image and package names: the parts of every name pattern.
void AddImageNameWords(Dictionary& d) {
  for (const std::u16string_view pattern : firmloader::kImagePatterns) {
    std::string text;
    for (const char16_t c : pattern) text.push_back(static_cast<char>(c));
    const std::size_t star = text.find('*');
    if (star == std::string::npos) {
      d.Add(text);
    } else {
      d.Add(text.substr(0, star));
      d.Add(text.substr(star + 1));
    }
  }
  d.Add({"TZ480.PFU", "TZ480_1.8.PFU"});
}

// A whole FirmLoader run: the actions typed, the command line's option, the region's
// field offsets (as the input's 16-bit patch offsets) and the quiet bit.
void AddFirmloaderRunWords(Dictionary& d) {
  d.Add({"ok\n", "yes\n", "no\n", "close\n", "\r\n", "-q", "-Q", " -q "});
  namespace layout = firmloader::shared_args_layout;
  for (const std::size_t offset : {layout::kNewLcdPanel, layout::kPfuFileName, layout::kUpdateFlags}) {
    d.Add(Bytes{static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8)});
  }
  d.AddWord32(firmloader::UPDATE_FLAG_QUIET);
  d.AddWord32(1);
  d.Add({".sig", ".pem", "-----BEGIN PUBLIC KEY-----\n", "-----END PUBLIC KEY-----\n"});
}

// --- keys ---

void AddKeyWords(Dictionary& d) {
  d.Add({"-----BEGIN ", "-----END ", "-----", "PUBLIC KEY", "RSA PUBLIC KEY", "PRIVATE KEY", "RSA PRIVATE KEY",
         "ENCRYPTED PRIVATE KEY", "CERTIFICATE", "Proc-Type: 4,ENCRYPTED", "\n", "\r\n", "="});
  d.Add(der::ObjectId(crypto::kRsaEncryptionOid));
  d.Add(der::ObjectId("1.2.840.10045.2.1"));  // an EC key's algorithm
  d.Add(der::SmallInteger(0));
  d.Add(der::SmallInteger(65537));
  d.Add(Bytes{der::kNull, 0});
  d.Add(Bytes{der::kSequence, 0x82});
  d.Add(Bytes{der::kBitString, 0x82});
  d.Add(Bytes{der::kOctetString, 0x82});
  d.Add(Bytes{der::kInteger, 0x82, 0x01, 0x01, 0x00});  // a 2048-bit number's header
}

}  // namespace

// A folder's SHA256SUMS: its name and its signature's, the marks of its lines (the two
// blanks or " *" between digest and name, a leading "./", an escaped name's backslash,
// a comment) and a digest.
void AddSha256ListWords(Dictionary& d) {
  d.Add({auditor::kSha256ListName, auditor::kListSignatureName, "  ", " *", "./", "\\", "\\n", "#"});
  d.Add("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

void WriteDictionaries(const fs::path& dir) {
  fs::create_directories(dir);
  Dictionary manifest, names, imageFile, package, scan, infoText, commandLine, keys;

  AddManifestWords(manifest);
  AddReleaseNameWords(names);
  AddManifestWords(names);

  AddBlockWords(imageFile);
  AddImageWords(imageFile);

  AddBlockWords(package);
  AddImageWords(package);
  AddPackageWords(package);

  AddImageNameWords(scan);
  AddBlockWords(scan);
  AddImageWords(scan);
  AddPackageWords(scan);

  AddBlockWords(infoText);

  // Command lines are UTF-16LE: the option, the blank between tokens and package names.
  for (const std::string_view word : {"-q", "-Q", "-", " ", "  ", "TZ480.PFU", ".PFU"}) commandLine.AddWide(word);
  commandLine.Add(Bytes{0, 0});
  commandLine.Add(Bytes{0, 1});  // a unit whose low byte is NUL

  AddKeyWords(keys);

  Dictionary firmloaderRun, auditorRun;
  AddFirmloaderRunWords(firmloaderRun);
  AddImageNameWords(firmloaderRun);
  AddBlockWords(firmloaderRun);
  AddImageWords(firmloaderRun);
  AddPackageWords(firmloaderRun);
  AddReleaseNameWords(auditorRun);
  AddManifestWords(auditorRun);
  auditorRun.Add({"Nk.out", "NK.bin", "NK.nb0", "MD5CS.TXT", "d41d8cd98f00b204e9800998ecf8427e"});
  AddSha256ListWords(auditorRun);

  manifest.Write(dir / "manifest.dict");
  names.Write(dir / "auditor_names.dict");
  imageFile.Write(dir / "image_file.dict");
  package.Write(dir / "package.dict");
  scan.Write(dir / "image_scan.dict");
  infoText.Write(dir / "image_info_text.dict");
  commandLine.Write(dir / "command_line.dict");
  keys.Write(dir / "key_pem.dict");

  Dictionary sha256List;
  AddSha256ListWords(sha256List);
  sha256List.Add({"\r\n", "\n", "NK.out", "FirmLoader.exe"});
  sha256List.Write(dir / "sha256_list.dict");
  firmloaderRun.Write(dir / "firmloader_run.dict");
  auditorRun.Write(dir / "auditor_run.dict");
}

}  // namespace fuzzing
