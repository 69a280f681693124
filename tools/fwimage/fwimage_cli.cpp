#include "tools/fwimage/fwimage_cli.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <stdexcept>

#include "fwimage/builder.h"
#include "fwimage/firmloader_state.h"
#include "fwimage/image_info_block.h"
#include "fwimage/image_validation.h"
#include "fwimage/package_validation.h"
#include "platform/device/debug_output.h"
#include "platform/device/device_file_system_posix.h"
#include "platform/device/device_shared_args.h"
#include "updater/image_scan.h"

namespace fwtool {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage:\n"
    "  fwimage sboot|eboot|nk OUT [image options]\n"
    "  fwimage package OUT [--sboot FILE] [--eboot FILE] [--nk FILE]\n"
    "                      [--sboot-offset N] [--eboot-offset N] [--nk-offset N] [--length N]\n"
    "  fwimage inspect FILE [--kind sboot|eboot|nk|package|0..8] [--revision R] [--new-lcd]\n"
    "image options (unset ones give an image FirmLoader accepts):\n"
    "  --size N --signature N --toc-address N --toc-offset N --no-block\n"
    "  --hw-revision T --os-minor T --eboot-minor T --sboot-minor T\n"
    "  --os-suffix T --sboot-suffix T --eboot-suffix T --magic T\n"
    "  --os-date Y-M-D --eboot-date Y-M-D --sboot-date Y-M-D\n"
    "  --os-year N --os-month N --os-day N (and the same for eboot and sboot)\n"
    "numbers are decimal or 0x-prefixed hexadecimal.\n";

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::uint64_t ParseNumber(const std::string& option, const std::string& text, std::uint64_t max) {
  std::size_t used = 0;
  std::uint64_t value = 0;
  try {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (text.empty() || text[0] == '-' || text[0] == '+') throw std::invalid_argument("sign");
    value = std::stoull(hex ? text.substr(2) : text, &used, hex ? 16 : 10);
    if (hex) used += 2;
  } catch (const std::exception&) {
    throw UsageError(option + ": not a number: '" + text + "'");
  }
  if (used != text.size()) throw UsageError(option + ": not a number: '" + text + "'");
  if (value > max) throw UsageError(option + ": value too large: " + text);
  return value;
}

std::int32_t ParseSigned(const std::string& option, const std::string& text) {
  if (!text.empty() && text[0] == '-') {
    const std::uint64_t magnitude = ParseNumber(option, text.substr(1), 0x80000000u);
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  }
  return static_cast<std::int32_t>(ParseNumber(option, text, 0xFFFFFFFFu));  // 32-bit pattern
}

// Y-M-D into three fields.
void ParseDate(const std::string& option, const std::string& text, std::int32_t& year, std::uint32_t& month,
               std::int32_t& day) {
  const auto a = text.find('-');
  const auto b = a == std::string::npos ? std::string::npos : text.find('-', a + 1);
  if (a == std::string::npos || b == std::string::npos) throw UsageError(option + ": expected Y-M-D: '" + text + "'");
  year = ParseSigned(option, text.substr(0, a));
  month = static_cast<std::uint32_t>(ParseNumber(option, text.substr(a + 1, b - a - 1), 0xFFFFFFFFu));
  day = ParseSigned(option, text.substr(b + 1));
}

// Options as name → value; flags have an empty value.
struct Options {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  bool Has(const std::string& name) const { return values.count(name) != 0; }
  // The value of option name as an unsigned 32-bit number.
  std::uint32_t Number32(const std::string& name) const {
    return static_cast<std::uint32_t>(ParseNumber(name, values.at(name), 0xFFFFFFFFu));
  }
};

Options ParseOptions(const std::vector<std::string>& args, std::size_t first, const std::vector<std::string>& flags,
                     const std::vector<std::string>& valued) {
  Options options;
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) == 0) {
      if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
        options.values[a] = "";
      } else if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
        if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
        options.values[a] = args[++i];
      } else {
        throw UsageError("unknown option " + a);
      }
    } else {
      options.positional.push_back(a);
    }
  }
  return options;
}

int BuildImageCommand(ImageType type, const std::vector<std::string>& args, std::ostream& out) {
  const std::vector<std::string> valued = {
      "--size",        "--signature",   "--toc-address", "--toc-offset",   "--hw-revision",  "--os-minor",
      "--eboot-minor", "--sboot-minor", "--os-suffix",   "--sboot-suffix", "--eboot-suffix", "--magic",
      "--os-date",     "--eboot-date",  "--sboot-date",  "--os-year",      "--os-month",     "--os-day",
      "--eboot-year",  "--eboot-month", "--eboot-day",   "--sboot-year",   "--sboot-month",  "--sboot-day"};
  const Options o = ParseOptions(args, 1, {"--no-block"}, valued);
  if (o.positional.size() != 1) throw UsageError("expected one output file");

  ImageRecipe recipe;
  recipe.type = type;
  if (o.Has("--size")) recipe.size = o.Number32("--size");
  if (o.Has("--signature")) recipe.romSignature = o.Number32("--signature");
  if (o.Has("--toc-address")) recipe.tocAddress = o.Number32("--toc-address");
  if (o.Has("--toc-offset")) recipe.tocOffset = o.Number32("--toc-offset");
  recipe.writeBlock = !o.Has("--no-block");
  BlockFields& f = recipe.block;
  const std::map<std::string, std::string*> texts = {
      {"--hw-revision", &f.hwRevision},   {"--os-minor", &f.osMinor},   {"--eboot-minor", &f.ebootMinor},
      {"--sboot-minor", &f.sbootMinor},   {"--os-suffix", &f.osSuffix}, {"--sboot-suffix", &f.sbootSuffix},
      {"--eboot-suffix", &f.ebootSuffix}, {"--magic", &f.magic}};
  for (const auto& [name, field] : texts) {
    if (o.Has(name)) *field = o.values.at(name);
  }
  if (o.Has("--os-date")) ParseDate("--os-date", o.values.at("--os-date"), f.osYear, f.osMonth, f.osDay);
  if (o.Has("--eboot-date"))
    ParseDate("--eboot-date", o.values.at("--eboot-date"), f.ebootYear, f.ebootMonth, f.ebootDay);
  if (o.Has("--sboot-date"))
    ParseDate("--sboot-date", o.values.at("--sboot-date"), f.sbootYear, f.sbootMonth, f.sbootDay);
  const std::map<std::string, std::int32_t*> signedFields = {
      {"--os-year", &f.osYear},     {"--os-day", &f.osDay},         {"--eboot-year", &f.ebootYear},
      {"--eboot-day", &f.ebootDay}, {"--sboot-year", &f.sbootYear}, {"--sboot-day", &f.sbootDay}};
  for (const auto& [name, field] : signedFields) {
    if (o.Has(name)) *field = ParseSigned(name, o.values.at(name));
  }
  const std::map<std::string, std::uint32_t*> months = {
      {"--os-month", &f.osMonth}, {"--eboot-month", &f.ebootMonth}, {"--sboot-month", &f.sbootMonth}};
  for (const auto& [name, field] : months) {
    if (o.Has(name)) *field = o.Number32(name);
  }

  FileImage image;
  try {
    image = BuildImage(recipe);
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }
  WriteFile(o.positional[0], image);
  out << "wrote " << o.positional[0] << " (" << image.length << " bytes)\n";
  return 0;
}

int BuildPackageCommand(const std::vector<std::string>& args, std::ostream& out) {
  const Options o = ParseOptions(
      args, 1, {}, {"--sboot", "--eboot", "--nk", "--sboot-offset", "--eboot-offset", "--nk-offset", "--length"});
  if (o.positional.size() != 1) throw UsageError("expected one output file");
  PackageRecipe recipe;
  if (o.Has("--sboot")) recipe.sboot = ReadFile(o.values.at("--sboot"));
  if (o.Has("--eboot")) recipe.eboot = ReadFile(o.values.at("--eboot"));
  if (o.Has("--nk")) recipe.nk = ReadFile(o.values.at("--nk"));
  if (o.Has("--sboot-offset")) recipe.sbootOffset = o.Number32("--sboot-offset");
  if (o.Has("--eboot-offset")) recipe.ebootOffset = o.Number32("--eboot-offset");
  if (o.Has("--nk-offset")) recipe.nkOffset = o.Number32("--nk-offset");
  if (o.Has("--length")) recipe.length = o.Number32("--length");
  const FileImage package = BuildPackage(recipe);
  WriteFile(o.positional[0], package);
  const PartPlacement at = PlaceParts(recipe);
  out << "wrote " << o.positional[0] << " (" << package.length << " bytes; parts at SBOOT=" << at.sboot
      << " EBOOT=" << at.eboot << " NK=" << at.nk << ")\n";
  return 0;
}

// ---- inspect ----

std::string Hex32(std::uint32_t v) {
  std::ostringstream s;
  s << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << v;
  return s.str();
}

// A text field shown quoted, bytes outside printable ASCII escaped.
std::string Quoted(std::string_view text) {
  std::ostringstream s;
  s << '"';
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\') {
      s << c;
    } else {
      s << "\\x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(b) << std::dec;
    }
  }
  s << '"';
  return s.str();
}

void PrintText(std::ostream& out, const char* indent, const firmloader::ImageInfoBlock& block, const char* name,
               firmloader::BlockTextField field) {
  const std::string_view text = block.Text(field);
  out << indent << std::left << std::setw(12) << name << std::right << " @" << field.offset << ": " << Quoted(text);
  if (text.size() == field.width) out << " (no NUL inside its " << field.width << " bytes)";
  out << "\n";
}

void PrintBlock(std::ostream& out, const char* indent, const firmloader::ImageInfoBlock& b) {
  auto date = [&](const char* name, std::int32_t y, std::uint32_t m, std::int32_t d) {
    out << indent << std::left << std::setw(12) << name << std::right << ": year " << y << ", month " << m << ", day "
        << d << (firmloader::IsValidMonth(m) ? "" : " (no date)") << "\n";
  };
  date("OS date", b.osYear(), b.osMonth(), b.osDay());
  date("EBOOT date", b.ebootYear(), b.ebootMonth(), b.ebootDay());
  date("SBOOT date", b.sbootYear(), b.sbootMonth(), b.sbootDay());
  namespace l = firmloader::block_layout;
  PrintText(out, indent, b, "hwRevision", l::kHwRevision);
  PrintText(out, indent, b, "osMinor", l::kOsMinor);
  PrintText(out, indent, b, "ebootMinor", l::kEbootMinor);
  PrintText(out, indent, b, "sbootMinor", l::kSbootMinor);
  PrintText(out, indent, b, "osSuffix", l::kOsSuffix);
  PrintText(out, indent, b, "sbootSuffix", l::kSbootSuffix);
  PrintText(out, indent, b, "ebootSuffix", l::kEbootSuffix);
  PrintText(out, indent, b, "magic", l::kMagic);
  out << indent << "magic ok    : " << (b.TextEquals(l::kMagic, firmloader::kImageMagic) ? "yes" : "no") << "\n";
  out << indent << "revision    : " << (firmloader::IsAcceptedRevision(b) ? "accepted" : "not accepted") << "\n";
  out << indent << "new LCD ok  : " << (firmloader::IsNewLcdCompatible(b) ? "yes" : "no") << "\n";
}

std::string ResultNames(std::uint8_t r) {
  if (r == firmloader::CHK_OK) return "CHK_OK";
  std::string s;
  auto add = [&](std::uint8_t bit, const char* name) {
    if ((r & bit) != 0) s += (s.empty() ? "" : " | ") + std::string(name);
  };
  add(firmloader::CHK_ACCESS, "CHK_ACCESS");
  add(firmloader::CHK_FOREIGN, "CHK_FOREIGN");
  add(firmloader::CHK_MISMATCH, "CHK_MISMATCH");
  add(firmloader::CHK_NEWLCD, "CHK_NEWLCD");
  return s;
}

// The image kind a file name gets from the scan's patterns (validated ones first); -1 when none.
int KindOfName(const std::u16string& name) {
  for (int kind : {8, 0, 2, 6, 1, 3, 4, 5, 7}) {
    if (platform::DeviceNameMatches(firmloader::kImagePatterns[static_cast<std::size_t>(kind)], name)) return kind;
  }
  return -1;
}

int ParseKind(const std::string& text) {
  if (text == "sboot") return 0;
  if (text == "eboot") return 2;
  if (text == "nk") return 6;
  if (text == "package") return 8;
  const auto n = ParseNumber("--kind", text, 8);
  return static_cast<int>(n);
}

std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (at + i < bytes.size()) v |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  }
  return v;
}

// Reads count bytes at offset (fewer at the end of the file).
std::vector<std::uint8_t> ReadAt(std::ifstream& in, std::uint64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  bytes.resize(in ? count : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

firmloader::ImageInfoBlock BlockFrom(const std::vector<std::uint8_t>& bytes) {
  firmloader::ImageInfoBlock block;
  std::copy_n(bytes.begin(), std::min(bytes.size(), block.bytes.size()), block.bytes.begin());
  return block;
}

int InspectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Options o = ParseOptions(args, 1, {"--new-lcd"}, {"--kind", "--revision"});
  if (o.positional.size() != 1) throw UsageError("expected one file to inspect");
  const fs::path file = fs::absolute(o.positional[0]);
  std::u16string name;
  if (!platform::FromUtf8(file.filename().string(), name) || name.empty() || name.find(u'\\') != std::u16string::npos) {
    err << "fwimage: the name of " << file << " cannot be a device file name\n";
    return 1;
  }
  const int kind = o.Has("--kind") ? ParseKind(o.values.at("--kind")) : KindOfName(name);
  if (kind < 0) throw UsageError("the name matches no image pattern; give --kind");
  const bool newLcd = o.Has("--new-lcd");
  const std::string revision = o.Has("--revision") ? o.values.at("--revision") : "";

  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << "fwimage: cannot open " << file << "\n";
    return 1;
  }
  std::error_code sizeError;
  const std::uint64_t length = fs::file_size(file, sizeError);
  out << "file        : " << file.string() << "\n";
  out << "length      : " << length << " (FirmLoader reads " << static_cast<std::uint32_t>(length) << ")\n";
  out << "kind        : " << kind << " ("
      << platform::ToUtf8(firmloader::kImagePatterns[static_cast<std::size_t>(kind)]) << ")\n";

  // What FirmLoader reads, field by field.
  if (kind == firmloader::kPackageKind) {
    namespace pl = firmloader::package_layout;
    const std::vector<std::uint8_t> header = ReadAt(in, 0, firmloader::kPackageHeaderSize);
    out << "header      : " << header.size() << " of 48 bytes read\n";
    const std::pair<const char*, std::size_t> parts[] = {
        {"SBOOT", pl::kSbootOffset}, {"EBOOT", pl::kEbootOffset}, {"NK", pl::kNkOffset}};
    for (const auto& [partName, at] : parts) {
      const std::uint32_t offset = Word(header, at);
      out << partName << " part offset @" << at << ": " << Hex32(offset);
      if (offset == 0) {
        out << " (absent)\n";
        continue;
      }
      const std::uint32_t blockAt = offset + pl::kBlockInPart;  // 32-bit sum, as FirmLoader takes it
      out << ", block at " << Hex32(blockAt) << "\n";
      if (blockAt >= 0x80000000u) {
        out << "  (the device cannot position there)\n";
        continue;
      }
      const std::vector<std::uint8_t> bytes = ReadAt(in, blockAt, firmloader::kImageInfoBlockSize);
      out << "  block bytes read: " << bytes.size() << " of 880\n";
      PrintBlock(out, "  ", BlockFrom(bytes));
    }
  } else {
    namespace il = firmloader::image_layout;
    const std::vector<std::uint8_t> words = ReadAt(in, il::kRomSignature, 12);
    const std::uint32_t signature = Word(words, 0);
    out << "signature @64  : " << Hex32(signature)
        << (signature == il::kRomSignatureValue ? " (ECEC)" : " (not the ROM signature 0x43454345)") << "\n";
    out << "TOC address @68: " << Hex32(Word(words, 4)) << "\n";
    out << "TOC offset @72 : " << Hex32(Word(words, 8)) << "\n";
    if (const firmloader::ImageLimits* limits = firmloader::LimitsOfKind(kind)) {
      out << "limits         : size " << limits->minSize << ".." << limits->maxSize << ", TOC offset "
          << Hex32(limits->minTocOffset) << ".." << Hex32(limits->maxTocOffset) << ", TOC address "
          << Hex32(limits->minTocAddress) << ".." << Hex32(limits->maxTocAddress) << "\n";
    } else {
      out << "limits         : none for this kind\n";
    }
    const std::vector<std::uint8_t> bytes = ReadAt(in, il::kInfoBlock, firmloader::kImageInfoBlockSize);
    out << "block @256 bytes read: " << bytes.size() << " of 880\n";
    PrintBlock(out, "  ", BlockFrom(bytes));
  }

  // The real validation against the file's folder as the storage card.
  firmloader::FirmLoaderState state;
  if (!revision.empty()) {
    if (revision.size() >= firmloader::block_layout::kHwRevision.width) throw UsageError("--revision: text too long");
    std::copy(revision.begin(), revision.end(),
              state.CurrentImageInfo.bytes.begin() + firmloader::block_layout::kHwRevision.offset);
  }
  platform::PosixDeviceFileSystem files(file.parent_path(), file.parent_path());
  platform::RecordingDebugOutput log;
  platform::FixedSharedArgs sharedArgs(newLcd ? 1u : 0u, "");
  firmloader::FirmLoaderContext ctx{state, files, log, sharedArgs};
  const std::u16string devicePath = std::u16string(firmloader::kStorageCardFolder) + name;
  std::uint8_t result;
  if (kind == firmloader::kPackageKind) {
    result = firmloader::CheckPFUImageFile(ctx, devicePath, state.NewSbootInfo, state.NewEbootInfo, state.NewNkInfo,
                                           state.ImagePresence);
  } else {
    firmloader::ImageInfoBlock iplBlock;  // IPL kinds have no instance of their own
    firmloader::ImageInfoBlock& slot = kind <= 1   ? state.NewSbootInfo
                                       : kind <= 3 ? state.NewEbootInfo
                                       : kind <= 5 ? iplBlock
                                                   : state.NewNkInfo;
    result = firmloader::CheckImageFile(ctx, kind, devicePath, slot, state.CurrentImageInfo);
  }
  out << "device      : revision " << (revision.empty() ? "(not given)" : revision) << ", new display panel "
      << (newLcd ? "yes" : "no") << "\n";
  out << "validation  : " << (kind == firmloader::kPackageKind ? "CheckPFUImageFile" : "CheckImageFile") << " as "
      << platform::ToUtf8(devicePath) << "\n";
  for (const std::u16string& line : log.lines) {
    std::string text = platform::ToUtf8(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    out << "  log: " << text << "\n";
  }
  if (kind == firmloader::kPackageKind) {
    out << "presence    : " << state.ImagePresence << " (SBOOT "
        << ((state.ImagePresence & firmloader::PRESENT_SBOOT) ? 1 : 0) << ", EBOOT "
        << ((state.ImagePresence & firmloader::PRESENT_EBOOT) ? 1 : 0) << ", NK "
        << ((state.ImagePresence & firmloader::PRESENT_NK) ? 1 : 0) << ")\n";
  }
  const std::u16string_view errorText = firmloader::WideView(state.ErrorText);
  if (!errorText.empty()) out << "ErrorText   : " << platform::ToUtf8(errorText) << "\n";
  std::ostringstream bits;
  bits << "0x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(result);
  out << "result      : " << bits.str() << " " << ResultNames(result)
      << (result == firmloader::CHK_OK ? " (accepted)" : " (refused)") << "\n";
  if (kind == firmloader::kPackageKind && result == firmloader::CHK_OK) {
    out << "note        : the scan then needs hwRevision \"10\" or \"11\" in all three blocks, an SBOOT part "
           "included\n";
  }
  return 0;
}

}  // namespace

int RunFwimageCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
      (args.empty() ? err : out) << kUsage;
      return args.empty() ? 2 : 0;
    }
    const std::string& command = args[0];
    if (command == "sboot") return BuildImageCommand(ImageType::sboot, args, out);
    if (command == "eboot") return BuildImageCommand(ImageType::eboot, args, out);
    if (command == "nk") return BuildImageCommand(ImageType::nk, args, out);
    if (command == "package") return BuildPackageCommand(args, out);
    if (command == "inspect") return InspectCommand(args, out, err);
    throw UsageError("unknown command " + command);
  } catch (const UsageError& e) {
    err << "fwimage: " << e.what() << "\n" << kUsage;
    return 2;
  } catch (const std::exception& e) {
    err << "fwimage: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace fwtool
