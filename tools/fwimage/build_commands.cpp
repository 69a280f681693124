/*
 * Turns parsed fwimage options into recipes for the builder and writes the one output file.
 * BuildImageCommand fills an ImageRecipe from numbers, texts and dates, and BuildPackageCommand
 * reads the part files first, then places and builds the package. Both take the output path from
 * the single operand before any other work. Each prints its "wrote" line only after the write
 * succeeded. ImageOptionDefs and PackageOptionDefs hand the tables to ParseOptions, which numbers
 * each option by its place in the table.
 */
#include "tools/fwimage/build_commands.h"

#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "tools/fwimage/exit_status.h"
#include "tools/fwimage/input_file.h"
#include "tools/fwimage/messages.h"

namespace fwtool {

namespace {

// Each entry is a long option name and whether it takes a value; the "help" entry also makes
// ParseOptions accept -h.
constexpr std::array<OptionDef, 26> kImageOptions{{
    {"help", false},      {"size", true},         {"signature", true},    {"toc-address", true}, {"toc-offset", true},
    {"no-block", false},  {"hw-revision", true},  {"os-minor", true},     {"eboot-minor", true}, {"sboot-minor", true},
    {"os-suffix", true},  {"sboot-suffix", true}, {"eboot-suffix", true}, {"magic", true},       {"os-date", true},
    {"eboot-date", true}, {"sboot-date", true},   {"os-year", true},      {"os-month", true},    {"os-day", true},
    {"eboot-year", true}, {"eboot-month", true},  {"eboot-day", true},    {"sboot-year", true},  {"sboot-month", true},
    {"sboot-day", true},
}};

constexpr std::array<OptionDef, 8> kPackageOptions{{
    {"help", false},
    {"sboot", true},
    {"eboot", true},
    {"nk", true},
    {"sboot-offset", true},
    {"eboot-offset", true},
    {"nk-offset", true},
    {"length", true},
}};

// The one output file an action writes: its single operand.
const std::string& OutputOperand(const Options& options) {
  // Zero operands and more than one are both usage errors; the message names the second operand.
  if (options.positional.empty()) throw UsageError("missing output file operand");
  if (options.positional.size() > 1) throw UsageError("extra operand '" + Shown(options.positional[1]) + "'");
  return options.positional[0];
}

// Writes file to path; the exit status, with the reason on err.
int WriteOutput(const std::string& path, const FileImage& file, std::ostream& err) {
  std::string error;
  // WriteStatus turns the write's outcome and its error text into the exit status.
  return WriteStatus(WriteFile(path, file, error), path, error, err);
}

}  // namespace

std::span<const OptionDef> ImageOptionDefs() { return kImageOptions; }
std::span<const OptionDef> PackageOptionDefs() { return kPackageOptions; }

int BuildImageCommand(ImageType type, const Options& o, std::ostream& out, std::ostream& err) {
  const std::string& output = OutputOperand(o);
  ImageRecipe recipe;
  recipe.type = type;
  if (o.Has("--size")) recipe.size = o.Number32("--size");
  if (o.Has("--signature")) recipe.romSignature = o.Number32("--signature");
  if (o.Has("--toc-address")) recipe.tocAddress = o.Number32("--toc-address");
  if (o.Has("--toc-offset")) recipe.tocOffset = o.Number32("--toc-offset");
  // The block is written unless --no-block is given.
  recipe.writeBlock = !o.Has("--no-block");
  BlockFields& f = recipe.block;
  // Text fields take the option's text unchanged; the map keeps each option paired with its field.
  const std::map<std::string, std::string*> texts = {
      {"--hw-revision", &f.hwRevision},   {"--os-minor", &f.osMinor},   {"--eboot-minor", &f.ebootMinor},
      {"--sboot-minor", &f.sbootMinor},   {"--os-suffix", &f.osSuffix}, {"--sboot-suffix", &f.sbootSuffix},
      {"--eboot-suffix", &f.ebootSuffix}, {"--magic", &f.magic}};
  for (const auto& [name, field] : texts) {
    if (o.Has(name)) *field = o.values.at(name);
  }
  // Dates are applied before the single-field options, so "--os-date 1999-5-6 --os-year 2001"
  // gives year 2001, month 5, day 6.
  if (o.Has("--os-date")) ParseDate("--os-date", o.values.at("--os-date"), f.osYear, f.osMonth, f.osDay);
  if (o.Has("--eboot-date"))
    ParseDate("--eboot-date", o.values.at("--eboot-date"), f.ebootYear, f.ebootMonth, f.ebootDay);
  if (o.Has("--sboot-date"))
    ParseDate("--sboot-date", o.values.at("--sboot-date"), f.sbootYear, f.sbootMonth, f.sbootDay);
  // Years and days accept a leading minus ("-3") or any 32-bit pattern; months go through Number32
  // as unsigned values.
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
    // The builder's rejection becomes a UsageError with the same message, which goes to the
    // caller.
    image = BuildImage(recipe);
  } catch (const std::invalid_argument& e) {
    throw UsageError(e.what());
  }
  // A failed write returns its status, and nothing is printed on out.
  if (const int status = WriteOutput(output, image, err); status != kExitSuccess) return status;
  out << "wrote " << Shown(output) << " (" << image.length << " bytes)\n";
  return kExitSuccess;
}

int BuildPackageCommand(const Options& o, std::ostream& out, std::ostream& err) {
  const std::string& output = OutputOperand(o);
  PackageRecipe recipe;
  if (o.Has("--sboot-offset")) recipe.sbootOffset = o.Number32("--sboot-offset");
  if (o.Has("--eboot-offset")) recipe.ebootOffset = o.Number32("--eboot-offset");
  if (o.Has("--nk-offset")) recipe.nkOffset = o.Number32("--nk-offset");
  if (o.Has("--length")) recipe.length = o.Number32("--length");
  // Each part that is given is read whole, up to kMaxPartLength; a part whose option is absent
  // stays an empty optional.
  const std::pair<const char*, std::optional<FileImage>*> parts[] = {
      {"--sboot", &recipe.sboot}, {"--eboot", &recipe.eboot}, {"--nk", &recipe.nk}};
  for (const auto& [option, part] : parts) {
    if (!o.Has(option)) continue;
    const std::string& path = o.values.at(option);
    std::string error;
    *part = ReadWholeFile(path, kMaxPartLength, error);
    // The first part that cannot be read ends the command with kExitRefusedInput, and the parts
    // after it are not read.
    if (!*part) return Fail(err, kExitRefusedInput, "cannot read " + Shown(path) + ": " + error);
  }
  FileImage package;
  PartPlacement at;
  try {
    // PlaceParts gives the offsets shown in the success line. Unlike for images, a builder
    // rejection here is refused input, not a usage error.
    at = PlaceParts(recipe);
    package = BuildPackage(recipe);
  } catch (const std::invalid_argument& e) {
    return Fail(err, kExitRefusedInput, e.what());
  }
  if (const int status = WriteOutput(output, package, err); status != kExitSuccess) return status;
  out << "wrote " << Shown(output) << " (" << package.length << " bytes; parts at SBOOT=" << at.sboot
      << " EBOOT=" << at.eboot << " NK=" << at.nk << ")\n";
  return kExitSuccess;
}

}  // namespace fwtool
