// The signature check of one candidate file, on a device that requires
// signatures: the file's bytes as the validation reads them, through the same
// open file, and the detached signature beside it.
#pragma once

#include <cstdint>
#include <string_view>

#include "fwimage/firmloader_state.h"
#include "fwimage/refusal.h"
#include "platform/crypto/trusted_keys.h"

namespace firmloader {

// A candidate's signature file is its path with this appended ("\Storage Card\TZ480.PFU.sig").
inline constexpr std::u16string_view kSignatureSuffix = u".sig";

// The messages written into ErrorText for a candidate refused for its signature.
inline constexpr std::u16string_view kUnsignedMessage =
    u"Image file is not signed!\nThis device installs signed images only.";
inline constexpr std::u16string_view kUntrustedMessage =
    u"Image file signature is not valid!\nThis device installs signed images only.";

// Whether ctx's device requires every candidate to be signed.
bool SignaturesRequired(const FirmLoaderContext& ctx);

// Checks the signature of the candidate at path (device path), which the validation has open
// as file: the SHA-256 of every byte read through file from its start, and path + ".sig" (a
// regular file of at most crypto::kMaximumSignatureBytes bytes, read through ctx.files),
// verified by the trusted keys of ctx.signatures. Leaves file positioned at its start.
// Returns CHK_OK when a trusted key made the signature; CHK_SIGNATURE, with a debug line,
// ErrorText and state.SignatureRefused set, when it is missing or not valid; CHK_ACCESS when
// the file itself cannot be read or positioned. verdict receives the signature's status; a
// refusal's cause is appended to why when it is given.
std::uint8_t CheckCandidateSignature(FirmLoaderContext& ctx, platform::DeviceFile& file, std::u16string_view path,
                                     crypto::SignatureVerdict& verdict, Refusals* why);

}  // namespace firmloader
