// Arbitrary bytes as a folder's SHA256SUMS: every line names a file or is kept
// as malformed, what names a file holds a name and a lower-case digest, and the
// list written again from its entries reads back alike.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "verify/sha256_list.h"

namespace auditor {
namespace {

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

int FuzzOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Sha256List list = Sha256List::Parse(bytes);
  const std::size_t lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  FUZZ_CHECK(list.Entries().size() <= lines && list.Malformed().size() <= lines);
  for (const MalformedLine& line : list.Malformed()) FUZZ_CHECK(line.number >= 1 && line.number <= lines);
  for (const Sha256Entry& entry : list.Entries()) {
    FUZZ_CHECK(!entry.name.empty() && entry.name.find('\0') == std::string::npos && !entry.name.starts_with("./"));
    FUZZ_CHECK(entry.digest.size() == Sha256List::kDigestChars);
    FUZZ_CHECK(std::all_of(entry.digest.begin(), entry.digest.end(), IsLowerHex));
    FUZZ_CHECK(list.Check(entry.name, entry.digest) != ListedDigest::kNotListed);
  }
  // Written again, the entries read back as they are.
  const Sha256List again = Sha256List::Parse(FormatSha256List(list.Entries()));
  FUZZ_CHECK(again.Entries().size() == list.Entries().size());
  for (std::size_t i = 0; i < again.Entries().size(); ++i) {
    const Sha256Entry& entry = list.Entries()[i];
    FUZZ_CHECK(again.Entries()[i].name == entry.name && again.Entries()[i].digest == entry.digest);
  }
  return 0;
}

}  // namespace
}  // namespace auditor

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return auditor::FuzzOneInput(data, size);
}
