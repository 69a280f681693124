/*
 * On Windows the call is empty, so callers can invoke it unconditionally.
 */
#include "platform/files/standard_descriptors.h"

namespace platform {

void KeepStandardDescriptorsOpen() {}

}  // namespace platform
