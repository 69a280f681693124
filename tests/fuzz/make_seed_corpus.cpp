// Writes the fuzz targets' seed inputs: release folder names, small manifests,
// and image files and packages made with the fwimage builder, wrapped in the
// targets' input layouts. Usage: make_seed_corpus CORPUS_DIR (one folder per target).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fwimage/builder.h"
#include "fwimage/image_info_block.h"
#include "tests/fuzz/fuzz_inputs.h"
#include "updater/platform_shared_args.h"
#include "verify/md5_checksum.h"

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

// --- image files for CheckImageFile ---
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
    const fwtool::FileImage image = fwtool::BuildImage(recipe);
    fuzzing::ImageFileInput input;
    input.kind = k.kind;
    input.length = static_cast<std::uint32_t>(image.length);
    input.bytes = Head(image, kImageHead);
    Write("image_file", std::string(k.name) + "-accepted", Encode(input));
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
  for (const Variant& v : variants) {
    const fwtool::FileImage image = fwtool::BuildImage(v.recipe);
    fuzzing::ImageFileInput input;
    input.kind = 6;
    input.newLcdPanel = v.newLcd;
    input.length = static_cast<std::uint32_t>(image.length);
    input.bytes = Head(image, kImageHead);
    Write("image_file", v.name, Encode(input));
  }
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
  const BlockFields blocks[][4] = {
      {BlockFields{}, BlockFields{}, BlockFields{}, BlockFields{}},
      {Version("10", "07", ""), undated, Version("11", "05", "C2"), undated},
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

  for (const Case& c : cases) Write("auditor_run", c.name, Encode(fuzzing::AuditorRunInput{c.entries}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: make_seed_corpus CORPUS_DIR\n");
    return 2;
  }
  gRoot = argv[1];
  try {
    Manifests();
    Names();
    Md5();
    ImageFiles();
    Packages();
    Scans();
    CommandLines();
    InfoTexts();
    FirmloaderRuns();
    AuditorRuns();
  } catch (const std::exception& e) {
    (void)std::fprintf(stderr, "make_seed_corpus: %s\n", e.what());
    return 1;
  }
  return 0;
}
