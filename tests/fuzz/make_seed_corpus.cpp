// Writes the fuzz targets' seed inputs: release folder names, small manifests,
// image files and packages made with the fwimage builder, and key structures,
// wrapped in the targets' input layouts; and the targets' dictionaries.
// Usage: make_seed_corpus CORPUS_DIR DICT_DIR (one folder per target, one .dict per target).
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fwimage/builder.h"
#include "fwimage/image_info_block.h"
#include "platform/crypto/key_block.h"
#include "platform/crypto/key_checks.h"
#include "platform/crypto/private_key.h"
#include "platform/crypto/public_key.h"
#include "platform/crypto/sha256.h"
#include "tests/fuzz/auditor_test_keys.h"
#include "tests/fuzz/der_writer.h"
#include "tests/fuzz/fuzz_dictionaries.h"
#include "tests/fuzz/fuzz_inputs.h"
#include "updater/platform_shared_args.h"
#include "verify/md5_checksum.h"
#include "verify/sha256_list.h"

namespace {

namespace fs = std::filesystem;
using fuzzing::Bytes;
using fwtool::BlockFields;
using fwtool::ImageRecipe;
using fwtool::ImageType;

// The bytes a validation reads end with the block: 256 + 880.
constexpr std::size_t kImageHead = 1136;

fs::path gRoot;

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path dir = gRoot / target;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + (dir / name).string());
}

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The first n bytes of a builder file (fewer when it is shorter).
Bytes Head(const fwtool::FileImage& image, std::size_t n) {
  Bytes out(static_cast<std::size_t>(std::min<std::uint64_t>(image.length, n)), 0);
  for (const auto& chunk : image.chunks) {
    for (std::size_t i = 0; i < chunk.bytes.size() && chunk.offset + i < out.size(); ++i) {
      out[static_cast<std::size_t>(chunk.offset + i)] = chunk.bytes[i];
    }
  }
  return out;
}

BlockFields Version(const std::string& revision, const std::string& minor, const std::string& suffix) {
  BlockFields f;
  f.hwRevision = revision;
  f.osMinor = minor;
  f.osSuffix = suffix;
  return f;
}

// --- manifests ---
void Manifests() {
  const std::string d1 = "0123456789abcdef0123456789abcdef", d2 = "fedcba9876543210fedcba9876543210";
  Write("manifest", "separate",
        FromText("TZ480 release 1.8\r\nKernel : " + d1 + "\r\nEBOOT : " + d2 + "\r\nSBOOT : " + d1 + "\r\nIPL : " + d2 +
                 "\r\nFirmLoader : " + d1 + "\r\n"));
  Write("manifest", "merged", FromText("MERGED : " + d1 + "\r\nDLFirmLoader : " + d2 + "\r\n"));
  Write("manifest", "unix-lines", FromText("Kernel : " + d1 + "\nEBOOT : " + d2 + "\n"));
  Write("manifest", "short", FromText("Kernel : 0123\r"));
  std::string zero = "Kernel : " + d1 + "\r\n";
  zero.push_back('\0');
  zero += "EBOOT : " + d2 + "\r\n";
  Write("manifest", "zero-byte", FromText(zero));
}

// --- directory entry names ---
void Names() {
  const std::vector<std::string> separate = {"NK.OUT",    "EBOOT.OUT",  "sboot_v2.out",     "IPL.OUT", "FirmLoader.exe",
                                             "md5cs.txt", "readme.txt", "DLFirmLoader.exe", "nk.nb0",  "ipl.nb0"};
  const std::vector<std::string> merged = {"TZ480_1.8.PFU",   "quillbox.OUT",     "QUILLBOX_V2.out", "tz.pfu",
                                           "md5cs_TZ480.txt", "DLFirmLoader.exe", "MD5CS.TXT"};
  for (const auto& [name, list] : {std::pair{"separate", separate}, std::pair{"merged", merged}}) {
    std::string joined;
    for (const std::string& entry : list) {
      if (!joined.empty()) joined.push_back('\0');
      joined += entry;
    }
    Write("auditor_names", name, FromText(joined));
  }
}

// --- MD5 messages around the block boundaries ---
void Md5() {
  for (const std::size_t n : {0u, 3u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 200u}) {
    Bytes message(n + 1);
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>('a' + i % 26);
    Write("md5", "len-" + std::to_string(n), message);
  }
}

// --- MD5 messages in pieces, for the comparison with libcrypto ---
void Md5Differential() {
  // A plan byte of 192 or more stands for whole blocks: (byte - 191) * 64 bytes.
  constexpr std::uint8_t kNineBlocks = 191 + 9;
  struct Case {
    const char* name;
    Bytes plan;
    std::size_t length;
  };
  const Case cases[] = {
      {"empty", {0}, 0},
      {"one-piece", {0}, 119},                    // only empty pieces: the message in one piece
      {"bytes", {1}, 130},                        // one byte a call
      {"across-block", {63, 1, 64, 55, 9}, 400},  // pieces ending before, on and after a block's end
      {"many-blocks", {kNineBlocks, 3}, 1500},    // nine blocks in one call, then 3 bytes
      {"padding-edge", {56}, 56},                 // the length no longer fits the last block
  };
  for (const Case& c : cases) {
    fuzzing::Md5PiecesInput input;
    input.plan = c.plan;
    for (std::size_t i = 0; i < c.length; ++i) input.message.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    Write("md5_differential", c.name, Encode(input));
  }
}

// --- image files for CheckImageFile ---
// The input that hands kind's check the head of image, on a device of the panel and faults given.
Bytes ImageFileSeed(int kind, const fwtool::FileImage& image, bool newLcdPanel = false, fuzzing::Faults faults = {}) {
  fuzzing::ImageFileInput input;
  input.kind = kind;
  input.newLcdPanel = newLcdPanel;
  input.faults = faults;
  input.length = static_cast<std::uint32_t>(image.length);
  input.bytes = Head(image, kImageHead);
  return Encode(input);
}

void ImageFiles() {
  struct Kind {
    int kind;
    ImageType type;
    const char* name;
  };
  const Kind kinds[] = {{0, ImageType::sboot, "sboot"}, {1, ImageType::sboot, "sboot-nb0"},
                        {2, ImageType::eboot, "eboot"}, {3, ImageType::eboot, "eboot-out"},
                        {6, ImageType::nk, "nk"},       {7, ImageType::nk, "nk-out"}};
  for (const Kind& k : kinds) {
    ImageRecipe recipe;
    recipe.type = k.type;
    Write("image_file", std::string(k.name) + "-accepted", ImageFileSeed(k.kind, fwtool::BuildImage(recipe)));
  }
  // Variants of the NK image, each failing one test.
  struct Variant {
    const char* name;
    ImageRecipe recipe;
    bool newLcd;
  };
  ImageRecipe base;
  base.type = ImageType::nk;
  std::vector<Variant> variants;
  {
    ImageRecipe s = base;
    s.block = Version("11", "04", "C9");
    variants.push_back({"nk-old-on-new-panel", s, true});
    s.block = Version("10", "07", "");
    variants.push_back({"nk-rev10-on-new-panel", s, true});
    s.block = Version("12", "05", "C2");
    variants.push_back({"nk-unknown-revision", s, false});
    s = base;
    s.block.magic = "TZ_1277560601";
    variants.push_back({"nk-foreign", s, false});
    s = base;
    s.romSignature = 0x12345678;
    variants.push_back({"nk-bad-signature", s, false});
    s = base;
    s.size = 0x4000001;
    variants.push_back({"nk-too-big", s, false});
    s = base;
    s.tocOffset = 0x3500001;
    variants.push_back({"nk-toc-offset", s, false});
  }
  for (const Variant& v : variants)
    Write("image_file", v.name, ImageFileSeed(6, fwtool::BuildImage(v.recipe), v.newLcd));
  // The accepted NK image on a device whose file calls fail: the open, the block's read,
  // the seek to the block and the seek to the ROM signature.
  struct Fault {
    const char* name;
    fuzzing::Faults faults;
  };
  const Fault faults[] = {{"nk-open-fails", {.failOpen = true}},
                          {"nk-read-fails", {.failReadNumber = 1}},
                          {"nk-block-seek-fails", {.failSeekNumber = 1}},
                          {"nk-signature-seek-fails", {.failSeekNumber = 2}}};
  const fwtool::FileImage nk = fwtool::BuildImage(base);
  for (const Fault& f : faults) Write("image_file", f.name, ImageFileSeed(6, nk, false, f.faults));
}

// A small image of type: only the bytes a validation reads (packages do not test sizes).
fwtool::FileImage SmallImage(ImageType type, const BlockFields& block = {}) {
  ImageRecipe recipe;
  recipe.type = type;
  recipe.size = static_cast<std::uint32_t>(kImageHead);
  recipe.block = block;
  return fwtool::BuildImage(recipe);
}

fwtool::FileImage SmallPackage(bool sboot, bool eboot, bool nk, const BlockFields& block = {}) {
  fwtool::PackageRecipe recipe;
  if (sboot) recipe.sboot = SmallImage(ImageType::sboot, block);
  if (eboot) recipe.eboot = SmallImage(ImageType::eboot, block);
  if (nk) recipe.nk = SmallImage(ImageType::nk, block);
  return fwtool::BuildPackage(recipe);
}

// A block with a magic text of another device.
BlockFields Foreign() {
  BlockFields f;
  f.magic = "TZ_0000000000";
  return f;
}

// --- packages for CheckPFUImageFile ---
void Packages() {
  struct Case {
    const char* name;
    fwtool::FileImage package;
    bool quiet, newLcd;
  };
  const Case cases[] = {
      {"full", SmallPackage(true, true, true), false, false},
      {"full-quiet", SmallPackage(true, true, true), true, false},
      {"eboot-nk", SmallPackage(false, true, true), false, false},
      {"sboot-eboot", SmallPackage(true, true, false), false, false},
      {"old-on-new-panel", SmallPackage(true, true, true, Version("11", "05", "C1")), false, true},
      {"foreign", SmallPackage(true, true, true, Foreign()), true, false},
  };
  for (const Case& c : cases) {
    fuzzing::PackageInput input;
    input.quiet = c.quiet;
    input.newLcdPanel = c.newLcd;
    input.bytes = Head(c.package, c.package.length);
    Write("package", c.name, Encode(input));
  }
  // The full package on a device whose reads or seeks fail: the header's read, a block's read, a block's seek.
  const fwtool::FileImage full = SmallPackage(true, true, true);
  const std::pair<const char*, fuzzing::Faults> faults[] = {{"full-header-read-fails", {.failReadNumber = 1}},
                                                            {"full-block-read-fails", {.failReadNumber = 2}},
                                                            {"full-block-seek-fails", {.failSeekNumber = 1}}};
  for (const auto& [name, f] : faults) {
    fuzzing::PackageInput input;
    input.faults = f;
    input.bytes = Head(full, full.length);
    Write("package", name, Encode(input));
  }
}

// --- devices for ScanImage ---
// A file of the device; only its first held bytes are kept (the rest reads as zeros).
fuzzing::ScanInput::Entry Entry(bool inRoot, std::u16string name, const fwtool::FileImage& file,
                                std::size_t held = kImageHead) {
  fuzzing::ScanInput::Entry e;
  e.inRoot = inRoot;
  e.name = std::move(name);
  e.length = static_cast<std::uint32_t>(file.length);
  e.bytes = Head(file, held);
  return e;
}

void Scans() {
  const auto sboot = fwtool::BuildImage({.type = ImageType::sboot});
  const auto eboot = fwtool::BuildImage({.type = ImageType::eboot});
  const auto nk = fwtool::BuildImage({.type = ImageType::nk});
  const auto package = SmallPackage(true, true, true);
  fuzzing::ScanInput images;
  images.entries = {Entry(false, u"SBOOT.OUT", sboot), Entry(false, u"EBOOT.OUT", eboot), Entry(false, u"NK.OUT", nk)};
  Write("image_scan", "separate-images", Encode(images));

  fuzzing::ScanInput twoNk = images;
  twoNk.entries.push_back(Entry(false, u"NK_v2.OUT", nk));
  twoNk.entries.push_back(Entry(false, u"NK_with_a_name_that_is_far_too_long_for_the_path.OUT", nk));
  Write("image_scan", "multiple-nk", Encode(twoNk));

  fuzzing::ScanInput card;
  card.entries = {Entry(false, u"TZ480.PFU", package, package.length)};
  Write("image_scan", "package-on-card", Encode(card));

  fuzzing::ScanInput twoPackages;
  twoPackages.entries = {Entry(false, u"TZ480_a.PFU", package, package.length),
                         Entry(false, u"TZ480_b.PFU", package, package.length)};
  Write("image_scan", "two-packages", Encode(twoPackages));

  const auto noSboot = SmallPackage(false, true, true);
  fuzzing::ScanInput partial;
  partial.entries = {Entry(true, u"TZ480.PFU", noSboot, noSboot.length)};
  Write("image_scan", "package-without-sboot-in-root", Encode(partial));

  fuzzing::ScanInput copies = images;
  copies.entries.push_back(Entry(false, u"SBOOT_2.OUT", sboot));
  copies.entries.push_back(Entry(false, u"EBOOT_2.OUT", eboot));
  Write("image_scan", "multiple-sboot-eboot", Encode(copies));

  fuzzing::ScanInput unnamed;
  unnamed.quiet = true;
  unnamed.entries = {Entry(false, u"TZ480.PFU", package, package.length)};
  Write("image_scan", "quiet-without-name", Encode(unnamed));

  fuzzing::ScanInput quiet;
  quiet.quiet = true;
  quiet.newLcdPanel = true;
  quiet.packageName = "TZ480_1.8.PFU";
  quiet.entries = {Entry(true, u"TZ480_1.8.PFU", package, package.length), Entry(false, u"NK.OUT", nk)};
  Write("image_scan", "quiet-package-in-root", Encode(quiet));

  // Quiet runs whose package name is refused: a path, and a name too long for the card's path.
  fuzzing::ScanInput folderName = quiet;
  folderName.packageName = "update\\TZ480_1.8.PFU";
  Write("image_scan", "quiet-name-with-folder", Encode(folderName));
  fuzzing::ScanInput longName = quiet;
  longName.packageName = std::string(250, 'T') + ".PFU";
  Write("image_scan", "quiet-name-too-long", Encode(longName));

  // A package whose parts carry a revision the device does not take.
  const auto revision12 = SmallPackage(true, true, true, Version("12", "05", "C2"));
  fuzzing::ScanInput gate;
  gate.entries = {Entry(false, u"TZ480.PFU", revision12, revision12.length)};
  Write("image_scan", "package-unknown-revision", Encode(gate));

  // Separate images that make no combination the device takes (SBOOT alone), and an IPL image
  // beside them, which the scan names without checking.
  fuzzing::ScanInput sbootAlone;
  sbootAlone.entries = {Entry(false, u"SBOOT.OUT", sboot), Entry(false, u"IPL.OUT", sboot)};
  Write("image_scan", "sboot-alone-with-ipl", Encode(sbootAlone));

  // A quiet run whose package is found but refused (another device's magic text).
  const auto foreign = SmallPackage(true, true, true, Foreign());
  fuzzing::ScanInput refused;
  refused.quiet = true;
  refused.packageName = "TZ480.PFU";
  refused.entries = {Entry(false, u"TZ480.PFU", foreign, foreign.length)};
  Write("image_scan", "quiet-package-refused", Encode(refused));
}

// --- command lines ---
void CommandLines() {
  const std::u16string lines[] = {u"-q TZ480.PFU", u"TZ480.PFU -Q",    u"-q  TZ480.PFU",
                                  u" -q",          u"-x \u0141DR.PFU", std::u16string(300, u'a') + u" -q"};
  int n = 0;
  for (const std::u16string& line : lines) {
    Bytes bytes;
    for (const char16_t c : line) {
      bytes.push_back(static_cast<std::uint8_t>(c));
      bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    Write("command_line", "line-" + std::to_string(++n), bytes);
  }
}

// --- information texts ---
void InfoTexts() {
  BlockFields undated;
  undated.osMonth = 0;
  undated.osSuffix = "";
  BlockFields negative;  // dates before the calendar's start: a sign and zeros in the text
  negative.osYear = negative.ebootYear = negative.sbootYear = -7;
  negative.osDay = negative.ebootDay = negative.sbootDay = -1;
  const BlockFields blocks[][4] = {
      {BlockFields{}, BlockFields{}, BlockFields{}, BlockFields{}},
      {Version("10", "07", ""), undated, Version("11", "05", "C2"), undated},
      {negative, negative, negative, negative},
  };
  int n = 0;
  for (const auto& set : blocks) {
    for (const std::uint8_t flags : {std::uint8_t{0x0E}, std::uint8_t{0x01}}) {
      fuzzing::InfoTextInput input;
      input.packageInfoLoaded = (flags & 1) != 0;
      input.sbootNamed = input.ebootNamed = input.nkNamed = (flags & 2) != 0;
      input.presence = 0x0B;
      for (const BlockFields& fields : set) {
        const firmloader::ImageInfoBlock block = fwtool::BuildBlock(fields);
        input.blocks.insert(input.blocks.end(), block.bytes.begin(), block.bytes.end());
      }
      Write("image_info_text", "blocks-" + std::to_string(++n), Encode(input));
    }
  }
}

// --- key files for the key loaders ---
// A number of bits bits (top bit set, odd), its bytes a fixed pattern: no product of two
// primes, which a public key's decoder does not ask for.
Bytes Number(std::size_t bits, std::uint8_t pattern) {
  Bytes magnitude(bits / 8);
  for (std::size_t i = 0; i < magnitude.size(); ++i) magnitude[i] = static_cast<std::uint8_t>(pattern + i * 13);
  magnitude.front() |= 0x80;
  magnitude.back() |= 1;
  return magnitude;
}

// PKCS #1 RSAPublicKey.
Bytes RsaPublicKey(std::size_t bits) {
  return fuzzing::der::Tlv(fuzzing::der::kSequence, fuzzing::der::Concat({fuzzing::der::Integer(Number(bits, 0xC5)),
                                                                          fuzzing::der::SmallInteger(65537)}));
}

// The algorithm of a key info: the identifier and an empty parameter.
Bytes Algorithm(std::string_view oid) {
  return fuzzing::der::Tlv(fuzzing::der::kSequence,
                           fuzzing::der::Concat({fuzzing::der::ObjectId(oid), Bytes{fuzzing::der::kNull, 0}}));
}

// SubjectPublicKeyInfo around a key.
Bytes PublicKeyInfo(std::string_view oid, const Bytes& key) {
  Bytes bits{0};  // no unused bits
  bits.insert(bits.end(), key.begin(), key.end());
  return fuzzing::der::Tlv(fuzzing::der::kSequence,
                           fuzzing::der::Concat({Algorithm(oid), fuzzing::der::Tlv(fuzzing::der::kBitString, bits)}));
}

// PKCS #1 RSAPrivateKey of numbers that do not belong together: decoded, then refused as damaged.
Bytes RsaPrivateKey(std::size_t bits) {
  using namespace fuzzing::der;
  return Tlv(kSequence, Concat({SmallInteger(0), Integer(Number(bits, 0xC5)), SmallInteger(65537),
                                Integer(Number(bits - 8, 0x3B)), Integer(Number(bits / 2, 0xE7)),
                                Integer(Number(bits / 2, 0xD3)), Integer(Number(bits / 2 - 8, 0x51)),
                                Integer(Number(bits / 2 - 8, 0x6F)), Integer(Number(bits / 2 - 8, 0x2D))}));
}

// PKCS #8 PrivateKeyInfo around a key.
Bytes PrivateKeyInfo(const Bytes& key) {
  using namespace fuzzing::der;
  return Tlv(kSequence, Concat({SmallInteger(0), Algorithm(crypto::kRsaEncryptionOid), Tlv(kOctetString, key)}));
}

void Keys() {
  // The first byte picks the form: a label's index (the target's order) or, after them, the bytes as text.
  enum Form : std::uint8_t { kPublic, kRsaPublic, kPrivate, kRsaPrivate, kCertificate, kText };
  constexpr std::array<std::string_view, 5> kLabels = {"PUBLIC KEY", "RSA PUBLIC KEY", "PRIVATE KEY", "RSA PRIVATE KEY",
                                                       "CERTIFICATE"};
  using crypto::KeyStatus;
  struct Case {
    const char* name;
    Form form;
    Bytes der;
    KeyStatus status;  // what the loader of the form's kind says: the path the seed leads to
  };
  const Case cases[] = {
      {"public-2048", kPublic, PublicKeyInfo(crypto::kRsaEncryptionOid, RsaPublicKey(2048)), KeyStatus::kLoaded},
      {"public-1024", kPublic, PublicKeyInfo(crypto::kRsaEncryptionOid, RsaPublicKey(1024)), KeyStatus::kTooShort},
      {"public-ec", kPublic, PublicKeyInfo("1.2.840.10045.2.1", RsaPublicKey(2048)), KeyStatus::kNotRsa},
      {"rsa-public-2048", kRsaPublic, RsaPublicKey(2048), KeyStatus::kLoaded},
      {"private-2048", kPrivate, PrivateKeyInfo(RsaPrivateKey(2048)), KeyStatus::kDamaged},
      {"rsa-private-2048", kRsaPrivate, RsaPrivateKey(2048), KeyStatus::kDamaged},
      {"certificate", kCertificate, PublicKeyInfo(crypto::kRsaEncryptionOid, RsaPublicKey(2048)), KeyStatus::kNotRsa},
  };
  for (const Case& c : cases) {
    const std::string pem = crypto::WritePem(kLabels[c.form], c.der);
    const KeyStatus status = c.form == kPrivate || c.form == kRsaPrivate ? crypto::PrivateKey::FromPem(pem).status
                                                                         : crypto::PublicKey::FromPem(pem).status;
    if (status != c.status) {
      throw std::runtime_error(std::string("key seed ") + c.name + " is " + std::string(KeyStatusName(status)) +
                               ", not " + std::string(KeyStatusName(c.status)));
    }
    Bytes input{c.form};
    input.insert(input.end(), c.der.begin(), c.der.end());
    Write("key_pem", c.name, input);
  }
  // As text: armored, with words before the block and lines ending CR LF.
  std::string text = "a key:\n" + crypto::WritePem("PUBLIC KEY", cases[0].der);
  Bytes input{kText};
  input.insert(input.end(), text.begin(), text.end());
  Write("key_pem", "text-public", input);
  std::string crlf;
  for (const char c : crypto::WritePem("RSA PRIVATE KEY", cases[5].der)) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  input = Bytes{kText};
  input.insert(input.end(), crlf.begin(), crlf.end());
  Write("key_pem", "text-rsa-private-crlf", input);
}

// --- whole FirmLoader runs on a device in memory ---
// The region patch that puts value (32-bit LE) at offset.
fuzzing::FirmloaderRunInput::Patch Word32Patch(std::size_t offset, std::uint32_t value) {
  return {static_cast<std::uint16_t>(offset),
          Bytes{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)}};
}

void FirmloaderRuns() {
  namespace layout = firmloader::shared_args_layout;
  const auto package = SmallPackage(true, true, true);
  const auto sboot = SmallImage(ImageType::sboot);
  const auto eboot = SmallImage(ImageType::eboot);
  const auto nk = fwtool::BuildImage({.type = ImageType::nk});
  const firmloader::ImageInfoBlock running = fwtool::BuildBlock(Version("11", "04", "B1"));

  fuzzing::FirmloaderRunInput base;
  base.mis1Present = true;
  base.mis1.assign(running.bytes.begin(), running.bytes.end());
  base.entries = {Entry(false, u"TZ480.PFU", package, package.length)};
  base.entryKinds = {0};

  struct Case {
    const char* name;
    fuzzing::FirmloaderRunInput input;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, auto change) {
    fuzzing::FirmloaderRunInput input = base;
    change(input);
    cases.push_back({name, std::move(input)});
  };
  add("quiet-update", [](auto& in) { in.commandLine = u"-q TZ480.PFU"; });
  add("quiet-update-json", [](auto& in) {
    in.commandLine = u"-q TZ480.PFU";
    in.json = true;
  });
  add("quiet-dry-run-flags-set", [&](auto& in) {
    in.commandLine = u"-q TZ480.PFU";
    in.json = in.dryRun = true;
    in.region = {Word32Patch(layout::kUpdateFlags, 0x00010001)};
  });
  add("quiet-missing-package", [](auto& in) {
    in.commandLine = u"-q TZ999.PFU";
    in.json = true;
  });
  add("interactive-ok-yes", [](auto& in) { in.actions = "ok\nyes\n"; });
  add("interactive-ok-no-json", [](auto& in) {
    in.actions = "ok\nno\n";
    in.json = true;
  });
  add("interactive-idle-words", [](auto& in) { in.actions = "yes\nfoo\n\n  ok  \nclose\n"; });
  add("new-panel-refused", [&](auto& in) {
    in.json = true;
    in.actions = "ok\nyes\n";
    in.region = {Word32Patch(layout::kNewLcdPanel, 1)};
  });
  add("separate-images", [&](auto& in) {
    in.entries = {Entry(false, u"SBOOT.OUT", sboot), Entry(false, u"EBOOT.OUT", eboot), Entry(true, u"NK.OUT", nk)};
    in.entryKinds = {0, 0, 0};
    in.json = true;
    in.actions = "ok\nno\n";
  });
  add("unreadable-and-folder", [&](auto& in) {
    in.entries.push_back(Entry(false, u"TZ481.PFU", package, package.length));
    in.entries.push_back(Entry(true, u"TZ482.PFU", package, 0));
    in.entryKinds = {0, 2, 1};
    in.json = true;
  });
  add("region-lost", [](auto& in) {
    in.commandLine = u"-q TZ480.PFU";
    in.json = true;
    in.loseRegionAtCheck = 3;
  });
  add("region-read-only", [](auto& in) { in.regionReadOnly = true; });
  add("restarting", [](auto& in) {
    in.restarting = true;
    in.commandLine = u"-q TZ480.PFU";
  });
  add("start-after-reboot", [](auto& in) { in.restarting = in.start = true; });
  add("power-log-unwritable", [](auto& in) {
    in.commandLine = u"-q TZ480.PFU";
    in.json = in.powerLogUnwritable = true;
  });
  add("no-information", [](auto& in) {
    in.mis1Present = false;
    in.json = true;
    in.actions = "ok\n";
  });
  // Trusted keys on the device: a key that loads (its numbers no product of two primes, so
  // that no signature is valid under it) with a signature beside the package, without one,
  // and keys the run refuses, so that signatures are required of a key it does not have.
  auto raw = [](bool inRoot, std::u16string name, const std::string& bytes) {
    fuzzing::ScanInput::Entry e;
    e.inRoot = inRoot;
    e.name = std::move(name);
    e.bytes.assign(bytes.begin(), bytes.end());
    e.length = static_cast<std::uint32_t>(e.bytes.size());
    return e;
  };
  const std::string loadedKey =
      crypto::WritePem("PUBLIC KEY", PublicKeyInfo(crypto::kRsaEncryptionOid, RsaPublicKey(2048)));
  const std::string shortKey =
      crypto::WritePem("PUBLIC KEY", PublicKeyInfo(crypto::kRsaEncryptionOid, RsaPublicKey(1024)));
  const std::string signature(256, '\x5a');
  add("key-signature-invalid", [&](auto& in) {
    in.commandLine = u"-q TZ480.PFU";
    in.json = true;
    in.entries.push_back(raw(false, u"TZ480.PFU.sig", signature));
    in.entries.push_back(raw(false, u"release.pem", loadedKey));
    in.entryKinds = {0, 0, 3};
  });
  add("key-signature-missing", [&](auto& in) {
    in.json = true;
    in.actions = "ok\nyes\n";
    in.entries.push_back(raw(false, u"release.pem", loadedKey));
    in.entryKinds = {0, 3};
  });
  add("keys-refused", [&](auto& in) {
    in.commandLine = u"-q TZ480.PFU";
    in.json = true;
    in.entries.push_back(raw(false, u"TZ480.PFU.sig", signature));
    in.entries.push_back(raw(false, u"short.pem", shortKey));
    in.entries.push_back(raw(false, u"notes.txt", "not a key\n"));
    in.entryKinds = {0, 0, 3, 3};
  });
  add("separate-images-signed", [&](auto& in) {
    in.entries = {Entry(false, u"SBOOT.OUT", sboot),
                  Entry(false, u"EBOOT.OUT", eboot),
                  Entry(true, u"NK.OUT", nk),
                  raw(false, u"SBOOT.OUT.sig", signature),
                  raw(false, u"EBOOT.OUT.sig", signature),
                  raw(true, u"NK.OUT.sig", signature),
                  raw(false, u"release.pem", loadedKey)};
    in.entryKinds = {0, 0, 0, 0, 0, 0, 3};
    in.json = true;
    in.actions = "ok\nno\n";
  });
  for (const Case& c : cases) Write("firmloader_run", c.name, Encode(c.input));
}

// --- whole verifications of a release folder in memory ---
std::string Md5Hex(const std::string& bytes) {
  auditor::CMD5Checksum md5;
  md5.Update(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
  return md5.FinalHex();
}

void AuditorRuns() {
  using Entry = fuzzing::AuditorRunInput::Entry;
  const std::string kernel = "kernel image", eboot = "eboot image", sboot = "sboot image", updater = "updater";
  const std::string package = "firmware package", merged = "merged image";
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  auto line = [](const std::string& label, const std::string& bytes) { return label + " " + Md5Hex(bytes) + "\r\n"; };
  const std::string separateManifest =
      line("Kernel :", kernel) + line("EBOOT :", eboot) + line("SBOOT :", sboot) + line("FirmLoader :", updater);
  const std::vector<Entry> separate = {{0, "NK.out", text(kernel)},
                                       {0, "EB.out", text(eboot)},
                                       {0, "SB.out", text(sboot)},
                                       {0, "FirmLoader.exe", text(updater)},
                                       {0, "md5cs.txt", text(separateManifest)}};
  struct Case {
    const char* name;
    std::vector<Entry> entries;
  };
  std::vector<Case> cases = {{"separate-verified", separate}};
  auto add = [&](const char* name, std::vector<Entry> entries) { cases.push_back({name, std::move(entries)}); };

  std::vector<Entry> noted = separate;
  noted.push_back({0, "Nk.out", text("other")});
  noted.push_back({0, "NK.bin", text("raw")});
  noted.push_back({0, "MD5CS.TXT", text("x")});
  noted.push_back({0, "TZ480.PFU.bak", text("x")});
  add("separate-with-near-names", noted);

  std::vector<Entry> changed = separate;
  changed[0].bytes = text("kernel imagf");
  add("kernel-differs", changed);

  std::vector<Entry> ipl = separate;
  ipl.push_back({0, "IPL.out", text("ipl")});
  ipl.push_back({0, "md5cs_ipl.txt", text(line("IPL :", "ipl"))});
  add("with-ipl", ipl);

  const std::string mergedManifest = line("MERGED :", package) + line("FirmLoader :", updater);
  add("merged-package", {{0, "TZ480.PFU", text(package)},
                         {0, "FirmLoader.exe", text(updater)},
                         {0, "md5cs.txt", text(mergedManifest)},
                         {0, "NK.OUT", text(kernel)}});
  const std::string downloadManifest = line("MERGED :", merged) + line("DLFirmLoader :", updater);
  add("merged-download", {{0, "quillbox.txt", text("")},
                          {0, "QU480.out", text(merged)},
                          {0, "DLFirmLoad.exe", text(updater)},
                          {0, "md5cs.txt", text(downloadManifest)}});

  std::vector<Entry> kinds = separate;
  kinds[1].kind = 3;  // held for writing
  add("image-held-for-writing", kinds);
  kinds = separate;
  kinds[0].kind = 4;  // a read fails
  add("image-read-fails", kinds);
  kinds = separate;
  kinds[4].kind = 1;  // the manifest is a folder
  add("manifest-folder", kinds);
  kinds = separate;
  kinds.push_back({5, "md5cs_pipe.txt", {}});
  add("manifest-device", kinds);

  std::vector<Entry> lf = separate;
  std::string lfManifest = separateManifest;
  std::erase(lfManifest, '\r');
  lf[4].bytes = text(lfManifest);
  add("manifest-lf-only", lf);

  // SHA256SUMS beside the manifest: every file's SHA-256 listed, one of them wrong, with a
  // signature, in the forms sha256sum writes, and where it cannot be read.
  auto sha = [](const std::string& bytes) { return crypto::Sha256Hex(crypto::Sha256::Of(std::string_view(bytes))); };
  const std::string sums = sha(kernel) + "  NK.out\n" + sha(eboot) + "  EB.out\n" + sha(sboot) + "  SB.out\n" +
                           sha(updater) + "  FirmLoader.exe\n";
  std::vector<Entry> listed = separate;
  listed.push_back({0, auditor::kSha256ListName, text(sums)});
  add("sha256sums-matches", listed);
  std::vector<Entry> signedList = listed;
  signedList.push_back({0, auditor::kListSignatureName, Bytes(256, 0x5a)});
  add("sha256sums-signed", signedList);
  std::vector<Entry> wrong = separate;
  wrong.push_back({0, auditor::kSha256ListName, text(sha(kernel + "x") + "  NK.out\n" + sha(eboot) + "  EB.out\n")});
  add("sha256sums-differs", wrong);
  std::vector<Entry> forms = separate;
  forms.push_back({0, auditor::kSha256ListName,
                   text("# made by hand\r\n" + sha(kernel) + " *./NK.out\r\n" + sha(eboot) + "  EB.out\n" + sha(sboot) +
                        "  EB.out\n\\" + sha(updater) + "  Firm\\\\Loader.exe\nnot a line\n" + sha(updater) +
                        " FirmLoader.exe\n")});
  add("sha256sums-forms", forms);
  std::vector<Entry> unreadable = separate;
  unreadable.push_back({3, auditor::kSha256ListName, text(sums)});
  unreadable.push_back({1, auditor::kListSignatureName, {}});
  add("sha256sums-held-for-writing", unreadable);

  // Files that say they are longer than they read (large enough to be digested on two
  // threads), and lists and manifests too long to be read.
  constexpr int kShrunk = 6;
  std::vector<Entry> shrunk = listed;
  shrunk[0].kind = kShrunk;
  add("image-shrunk", shrunk);
  shrunk = listed;
  shrunk[4].kind = kShrunk;
  shrunk.back().kind = kShrunk;
  add("manifest-and-list-shrunk", shrunk);

  for (const Case& c : cases) Write("auditor_run", c.name, Encode(fuzzing::AuditorRunInput{c.entries}));

  // Test keys trusted: a list signed by one of them, by another, by none, and unsigned.
  const crypto::KeyLoad<crypto::PrivateKey> signer = crypto::PrivateKey::FromPem(fuzzing::AuditorTestKeyPem(0));
  if (!signer.key) throw std::runtime_error("test key 0 does not load: " + signer.reason);
  const std::vector<std::uint8_t> signature = signer.key->Sign(crypto::Sha256::Of(std::string_view(sums)));
  std::vector<Entry> signedByKey = listed;
  signedByKey.push_back({0, auditor::kListSignatureName, signature});
  struct Trusting {
    const char* name;
    std::vector<Entry> entries;
    unsigned trusted;
  };
  const std::vector<Trusting> trusting = {
      {"trusted-signed", signedByKey, 1U},      {"trusted-signed-by-another", signedByKey, 2U},
      {"trusted-both-signed", signedByKey, 3U}, {"trusted-signature-damaged", signedList, 1U},
      {"trusted-unsigned", listed, 1U},         {"trusted-no-list", separate, 1U},
  };
  for (const Trusting& t : trusting) {
    Write("auditor_run", t.name, Encode(fuzzing::AuditorRunInput{t.entries, t.trusted}));
  }
}

// SHA256SUMS as sha256sum writes it (names with a backslash or a line end escaped), by hand, and damaged.
void Sha256Lists() {
  auto sha = [](const std::string& bytes) { return crypto::Sha256Hex(crypto::Sha256::Of(std::string_view(bytes))); };
  const std::vector<auditor::Sha256Entry> entries = {{"NK.out", sha("kernel")},
                                                     {"sub/EB.out", sha("eboot")},
                                                     {"Firm\\Loader.exe", sha("updater")},
                                                     {"line\nend", sha("x")},
                                                     {"cr\rname", sha("y")}};
  const std::string written = auditor::FormatSha256List(entries);
  Write("sha256_list", "written", FromText(written));
  std::string crlf;
  for (const char c : written) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  Write("sha256_list", "written-crlf", FromText(crlf));
  Write("sha256_list", "by-hand",
        FromText("# made by hand\n" + sha("a") + " *./NK.out\n" + sha("b") + " EB.out\n\n" + sha("c").substr(1) +
                 "  short\n" + sha("d") + "  \nnot a line"));
  std::string upper = sha("e");
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Write("sha256_list", "upper-case", FromText(upper + "  NK.out\n"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    (void)std::fprintf(stderr, "usage: make_seed_corpus CORPUS_DIR DICT_DIR\n");
    return 2;
  }
  gRoot = argv[1];
  try {
    Manifests();
    Names();
    Md5();
    Md5Differential();
    ImageFiles();
    Packages();
    Scans();
    CommandLines();
    InfoTexts();
    Keys();
    fuzzing::WriteDictionaries(argv[2]);
    FirmloaderRuns();
    AuditorRuns();
    Sha256Lists();
  } catch (const std::exception& e) {
    (void)std::fprintf(stderr, "make_seed_corpus: %s\n", e.what());
    return 1;
  }
  return 0;
}
