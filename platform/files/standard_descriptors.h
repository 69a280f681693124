// The three standard descriptors, kept open so that no file a tool opens
// later takes the place of its input, output or error stream.
#pragma once

namespace platform {

// Opens the null device, for reading only, on each of descriptors 0, 1 and 2
// that is closed (POSIX): writes to a closed output still fail. Windows hands a
// console program its standard handles, so there it does nothing.
void KeepStandardDescriptorsOpen();

}  // namespace platform
