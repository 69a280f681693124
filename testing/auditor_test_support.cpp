/*
 * Computes a test digest with the same MD5 class the engine uses, feeding the whole text in one
 * Update call.
 */
#include "testing/auditor_test_support.h"

#include <cstdint>

#include "verify/md5_checksum.h"

namespace testing_support {

std::string Md5Of(std::string_view bytes) {
  auditor::CMD5Checksum md5;
  md5.Update(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
  return md5.FinalHex();
}

}  // namespace testing_support
