// Fixed RSA keys the auditor's fuzz inputs choose to trust, and the seeds sign
// SHA256SUMS with: made once for these targets, never trusted anywhere else.
#pragma once

#include <cstddef>
#include <string_view>

namespace fuzzing {

// How many test keys there are.
inline constexpr std::size_t kAuditorTestKeyCount = 2;

// The PEM ("PRIVATE KEY") of test key index, below kAuditorTestKeyCount.
std::string_view AuditorTestKeyPem(std::size_t index);
// The PEM ("PUBLIC KEY") of test key index's public half.
std::string_view AuditorTestPublicKeyPem(std::size_t index);

}  // namespace fuzzing
