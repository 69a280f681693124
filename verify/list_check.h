// What a folder's SHA256SUMS and its signature say about the files a run
// digested: per slot whether the file's SHA-256 matches, and whether the folder
// fails the check (a digest differs; with trusted keys, anything short of a
// list signed by one of them that lists every file digested with its digest).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/crypto/trusted_keys.h"
#include "verify/sha256_list.h"
#include "verify/signed_list.h"
#include "verify/verification_run.h"

namespace auditor {

// How a folder fails the check of its strong digests.
enum class ListFailure {
  kNone,
  kDiffers,    // a file's SHA-256 differs from the list's (no keys given)
  kUntrusted,  // keys were given, and the folder does not prove it was made by one of their holders
};

struct ListCheck {
  // Per slot, the file the run compared (the one digested last): none when it has none.
  std::array<std::optional<ListedDigest>, kImageSlotCount> slots;
  crypto::SignatureVerdict signature;
  ListFailure failure = ListFailure::kNone;
  std::vector<std::string> reasons;  // why it fails, one line each
  std::vector<std::string> notes;    // what else the list and its signature say
};

// Notes on malformed lines of a list stop after this many, with the number left.
inline constexpr std::size_t kMalformedLinesNoted = 10;

// Checks the files digested (name and SHA-256, in the order digested) against
// list, whose signature got the verdict signature; trusted: keys were given.
ListCheck CheckAgainstList(const SignedList& list, const crypto::SignatureVerdict& signature, bool trusted,
                           const RunOutcome& outcome, const std::vector<Sha256Entry>& digested);

}  // namespace auditor
