// What the device's trusted keys make of FirmLoader's candidates: whether every
// candidate needs a signature, and the keys that may have made it. The device
// decides, never the package: a device that holds a key file requires
// signatures even when none of its key files holds a usable key.
#pragma once

#include <string>
#include <vector>

#include "platform/crypto/trusted_keys.h"
#include "platform/device/device_key_source.h"

namespace firmloader {

struct SignaturePolicy {
  bool required = false;           // every candidate needs a valid signature
  crypto::TrustedKeys keys;        // the keys that load as RSA public keys of 2048 bits or more
  std::vector<std::string> notes;  // one sentence per key file not trusted and per problem of the store
};

// The policy of a device whose store is store: required as the store says; each key file
// that holds such a key is trusted, every other one gets a note saying why it is not.
SignaturePolicy PolicyOfStore(const platform::TrustedKeyStore& store);

}  // namespace firmloader
