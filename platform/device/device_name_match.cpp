/*
 * Compares device names as ASCII case-insensitive code-unit sequences. DeviceNameMatches adds '*'
 * (any run, including an empty one) and '?' (exactly one unit) on top of that.
 */
#include "platform/device/device_name_match.h"

namespace platform {
namespace {

// Only 'a' to 'z' are folded, so a non-ASCII letter never equals its other case, for example
// U+00E9 and U+00C9.
char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

}  // namespace

// On a mismatch after a '*', the star takes one more name unit and matching resumes. With "*A*B"
// against "xxAyyAzzB", the second star grows until the final 'B' lines up.
bool DeviceNameMatches(std::u16string_view pattern, std::u16string_view name) {
  // Greedy match with one backtracking point: the latest '*' seen.
  std::size_t p = 0, n = 0;
  std::size_t starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// Strings of different lengths never match, even when their folded forms would.
bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

}  // namespace platform
