#include "tools/fwimage/build_commands.h"

#include <map>
#include <stdexcept>

#include "tools/fwimage/cli_arguments.h"

namespace fwtool {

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

}  // namespace fwtool
