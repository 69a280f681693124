/*
 * Maps each KeyStatus to its fixed, short display name.
 */
#include "platform/crypto/key_status.h"

namespace crypto {

std::string_view KeyStatusName(KeyStatus status) {
  switch (status) {
    case KeyStatus::kLoaded:
      return "loaded";
    case KeyStatus::kNotPem:
      return "not PEM";
    case KeyStatus::kNotRsa:
      return "not RSA";
    case KeyStatus::kTooShort:
      return "too short";
    case KeyStatus::kDamaged:
      return "damaged";
    case KeyStatus::kUnsupported:
      return "unsupported";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "unknown";
}

}  // namespace crypto
