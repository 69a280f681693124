// Reading and writing SHA256SUMS as sha256sum does.
#include "verify/sha256_list.h"

#include <algorithm>
#include <cctype>

namespace auditor {

namespace {

// The cast keeps a negative char from reaching std::isxdigit, where it would be out of range.
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The name of an escaped line: "\\" is '\', "\n" LF and "\r" CR; false for any other escape.
bool Unescape(std::string_view escaped, std::string& name, std::string& reason) {
  // A lone backslash at the end sees '\0' as its next character and is refused. "a\\nb" becomes a,
  // LF, b, and "a\\tb" is refused.
  name.clear();
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\') {
      name += escaped[i];
      continue;
    }
    const char next = i + 1 < escaped.size() ? escaped[i + 1] : '\0';
    if (next == '\\') {
      name += '\\';
    } else if (next == 'n') {
      name += '\n';
    } else if (next == 'r') {
      name += '\r';
    } else {
      reason = "the name holds a backslash that escapes nothing it may (\\\\, \\n or \\r)";
      return false;
    }
    ++i;
  }
  return true;
}

// The entry of one line (without its line end), or why it names no file.
bool ParseLine(std::string_view line, Sha256Entry& entry, std::string& reason) {
  // A leading backslash marks a line whose name is escaped, as sha256sum writes names holding a
  // backslash, LF or CR.
  const bool escaped = !line.empty() && line.front() == '\\';
  if (escaped) line.remove_prefix(1);
  // Upper-case digits count as hex here and are lowered once the line is accepted.
  const std::size_t digits =
      static_cast<std::size_t>(std::find_if_not(line.begin(), line.end(), IsHexDigit) - line.begin());
  if (digits == 0) {
    reason = line.starts_with("SHA256 (") ? "a line in the tagged form (sha256sum --tag), which is not read"
                                          : "the line does not begin with a digest";
    return false;
  }
  // A 40-digit line is refused with "the digest has 40 hexadecimal digits".
  if (digits != Sha256List::kDigestChars) {
    reason = "the digest has " + std::to_string(digits) + " hexadecimal digits; a SHA-256 has 64";
    return false;
  }
  const std::string_view rest = line.substr(digits);
  // " *" is sha256sum's binary-mode marker; the entry is read the same as with two blanks.
  if (rest.size() < 2 || rest[0] != ' ' || (rest[1] != ' ' && rest[1] != '*')) {
    reason = "the digest is not followed by two blanks, or by a blank and '*'";
    return false;
  }
  // An unescaped name is taken byte for byte, so its backslashes stay literal.
  std::string name(rest.substr(2));
  if (escaped && !Unescape(rest.substr(2), name, reason)) return false;
  // "././NK.out" is the file NK.out as much as "./NK.out" is.
  while (name.starts_with("./")) name.erase(0, 2);
  if (name.empty()) {
    reason = "no file name after the digest";
    return false;
  }
  if (name.find('\0') != std::string::npos) {
    reason = "the name holds a zero byte";
    return false;
  }
  entry.name = std::move(name);
  entry.digest.assign(line.substr(0, digits));
  std::transform(entry.digest.begin(), entry.digest.end(), entry.digest.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return true;
}

}  // namespace

const char* ListedDigestName(ListedDigest verdict) {
  switch (verdict) {
    case ListedDigest::kMatches:
      return "matches";
    case ListedDigest::kDiffers:
      return "differs";
    case ListedDigest::kNotListed:
      break;
  }
  return "not listed";
}

Sha256List Sha256List::Parse(std::string_view bytes) {
  Sha256List list;
  // Every line is counted, comments and blank lines included, so a malformed entry's number is its
  // 1-based line in the file.
  std::size_t number = 0;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    // A last line without LF is still read; a final LF empties bytes, so no empty line is recorded
    // after it.
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Comment lines are skipped before the empty-line check, so a lone "#" is not malformed.
    if (line.starts_with('#')) continue;
    Sha256Entry entry;
    std::string reason;
    if (line.empty()) {
      list.malformed_.push_back({number, "an empty line"});
      continue;
    }
    if (!ParseLine(line, entry, reason)) {
      list.malformed_.push_back({number, std::move(reason)});
      continue;
    }
    // A repeat of a name with the same digest passes silently. A different digest clears the
    // stored one, so Check gives kDiffers for that name from then on, and any later line for it is
    // reported as well.
    const auto [at, added] = list.digests_.try_emplace(entry.name, entry.digest);
    if (!added && at->second != entry.digest) {
      // Two digests for one name: neither is believed.
      at->second.clear();
      list.malformed_.push_back({number, "lists " + entry.name + " again, with another digest"});
    }
    // entries_ keeps every accepted line in file order, repeats and conflicting lines included.
    list.entries_.push_back(std::move(entry));
  }
  return list;
}

ListedDigest Sha256List::Check(const std::string& name, const std::string& computed) const {
  const auto at = digests_.find(name);
  if (at == digests_.end()) return ListedDigest::kNotListed;
  // Stored digests are lower case, so computed matches only when it is the lower-case hex form; a
  // cleared digest never matches.
  return !at->second.empty() && at->second == computed ? ListedDigest::kMatches : ListedDigest::kDiffers;
}

std::string FormatSha256List(const std::vector<Sha256Entry>& entries) {
  std::string text;
  for (const Sha256Entry& entry : entries) {
    // Only names holding a backslash, LF or CR are escaped; the digest is written exactly as
    // given.
    const bool escape = entry.name.find_first_of("\\\n\r") != std::string::npos;
    if (escape) text += '\\';
    text += entry.digest + "  ";
    for (const char c : entry.name) {
      // Switching on '\0' when no escape is needed sends every character, a zero byte too, to the
      // default branch.
      switch (escape ? c : '\0') {
        case '\\':
          text += "\\\\";
          break;
        case '\n':
          text += "\\n";
          break;
        case '\r':
          text += "\\r";
          break;
        default:
          text += c;
      }
    }
    text += '\n';
  }
  return text;
}

}  // namespace auditor
