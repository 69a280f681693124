// The failure of the platform's cryptography itself (no memory, no provider):
// never the verdict on a key or a signature, which are results.
#pragma once

#include <stdexcept>
#include <string>

namespace crypto {

// The platform could not carry out an operation on valid input; what() names
// the call and the platform's error code, never key material.
class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace crypto
