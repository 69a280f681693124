// The beginnings and endings of file names that the run's rules look at, compared
// a byte at a time on the name itself: the rules run several times for every name
// a folder lists, and neither a copy of the name nor a library call is needed.
#pragma once

#include <cstddef>
#include <string_view>

namespace auditor {

// c as an ASCII lower-case letter when it is an upper-case one; any other byte as it is.
constexpr char LowerAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the bytes of name from at on begin with part (at + part.size() within name); with
// foldCase, name's ASCII letters are taken in lower case. Inlined, so that a part written in
// the call is compared as constants.
[[gnu::always_inline]] constexpr bool NamePartAt(std::string_view name, std::size_t at, std::string_view part,
                                                 bool foldCase) noexcept {
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = name[at + i];
    if ((foldCase ? LowerAscii(c) : c) != part[i]) return false;
  }
  return true;
}

// Whether name begins with prefix; with foldCase, name's ASCII letters are taken in
// lower case (prefix is then written in lower case).
[[gnu::always_inline]] constexpr bool NameBegins(std::string_view name, std::string_view prefix,
                                                 bool foldCase = false) noexcept {
  return name.size() >= prefix.size() && NamePartAt(name, 0, prefix, foldCase);
}

// Whether name ends with suffix, foldCase as for NameBegins.
[[gnu::always_inline]] constexpr bool NameEnds(std::string_view name, std::string_view suffix,
                                               bool foldCase = false) noexcept {
  return name.size() >= suffix.size() && NamePartAt(name, name.size() - suffix.size(), suffix, foldCase);
}

}  // namespace auditor
