// A release folder's list of SHA-256 digests, SHA256SUMS, in the form
// sha256sum writes and sha256sum -c checks: "<64 hex>  <name>" per line.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace auditor {

// The list's name in a release folder, and the name of its detached signature.
inline constexpr char kSha256ListName[] = "SHA256SUMS";
inline constexpr char kListSignatureName[] = "SHA256SUMS.sig";

// One line of the list: a file's name and its digest in lower-case hexadecimal.
struct Sha256Entry {
  std::string name;
  std::string digest;
};

// A line of the list that names no file, and why.
struct MalformedLine {
  std::size_t number = 0;  // from 1
  std::string reason;
};

// How a file's SHA-256 compares with the list.
enum class ListedDigest {
  kMatches,    // the list gives this digest for the name
  kDiffers,    // the list gives another digest (or two different ones) for the name
  kNotListed,  // no line of the list names the file
};

// The report's name of verdict: "matches", "differs", "not listed".
const char* ListedDigestName(ListedDigest verdict);

class Sha256List {
 public:
  // No list longer than this is read.
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
  // Length of a digest in hexadecimal.
  static constexpr std::size_t kDigestChars = 64;

  // Reads the lines of bytes as sha256sum -c does: LF or CR LF line ends, a
  // digest in either case, two blanks or a blank and '*' (binary) before the
  // name, a name beginning "./" (or "././"...) taken without it, a line beginning with '\'
  // holding a name with "\\", "\n" or "\r" escaped, '#' beginning a comment.
  // Every other line is kept as malformed with its reason and names no file.
  static Sha256List Parse(std::string_view bytes);

  // How the file name with the SHA-256 computed (lower-case hexadecimal) compares.
  ListedDigest Check(const std::string& name, const std::string& computed) const;

  // The lines that name files, in the list's order.
  const std::vector<Sha256Entry>& Entries() const noexcept { return entries_; }
  // The lines that name no file, in the list's order.
  const std::vector<MalformedLine>& Malformed() const noexcept { return malformed_; }

 private:
  std::vector<Sha256Entry> entries_;
  std::vector<MalformedLine> malformed_;
  std::map<std::string, std::string, std::less<>> digests_;  // by name; empty: listed twice, differently
};

// The list of entries as sha256sum writes it: "<digest>  <name>" and LF per
// entry, in the order given; a name holding '\', LF or CR on a line that
// begins with '\', those characters escaped.
std::string FormatSha256List(const std::vector<Sha256Entry>& entries);

}  // namespace auditor
