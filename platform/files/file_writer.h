// Writing a whole file so that a crash never leaves half of it: the bytes go
// to a temporary file in the same folder, which is then renamed into place.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes bytes as dir/name. With replace an existing dir/name is replaced;
// without it, an existing one is kept and the call fails. On failure nothing
// is left behind and error holds the system's reason.
bool WriteFileInPlace(const std::string& dir, const std::string& name, std::string_view bytes, bool replace,
                      std::string& error);

}  // namespace platform
