// Whether a text is one JSON value as RFC 8259 defines it, in valid UTF-8: what
// any JSON reader (Python's json.loads, jq) accepts.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// "" when text is exactly one JSON value (surrounding white space allowed) in valid UTF-8;
// otherwise what is wrong and at which byte.
std::string JsonError(std::string_view text);

}  // namespace testing_support
