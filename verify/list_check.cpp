// Checking a run's digests against SHA256SUMS.
#include "verify/list_check.h"

#include <algorithm>

namespace auditor {

namespace {

// Joins names with ", " between them; no names give an empty string.
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
  return out;
}

// Adds one note for each of the first kMalformedLinesNoted malformed lines, then a single note
// with the count left over; with 13 malformed lines and a limit of 10 that is 10 numbered notes
// and one saying 3 more.
void NoteMalformedLines(const Sha256List& list, std::vector<std::string>& notes) {
  const std::vector<MalformedLine>& malformed = list.Malformed();
  const std::size_t noted = std::min(malformed.size(), kMalformedLinesNoted);
  for (std::size_t i = 0; i < noted; ++i) {
    notes.push_back(std::string(kSha256ListName) + ", line " + std::to_string(malformed[i].number) + ": " +
                    malformed[i].reason);
  }
  if (malformed.size() > noted) {
    notes.push_back(std::string(kSha256ListName) + ": " + std::to_string(malformed.size() - noted) +
                    " more lines that name no file (or contradict a line before) are not noted");
  }
}

// The notes on the signature when it is not what decides.
void NoteSignature(const SignedList& list, const crypto::SignatureVerdict& signature, bool trusted,
                   std::vector<std::string>& notes) {
  const std::string name = kListSignatureName;
  // A valid signature is always noted; an unchecked or missing signature is noted only without
  // keys, since with keys the verdict's reason is already among the reasons.
  if (signature.status == crypto::SignatureStatus::kValid) {
    notes.push_back(name + " is valid: made by the trusted key " + signature.key);
  } else if (!trusted && list.signaturePresent) {
    notes.push_back(name + " is not checked: no key to check it with was given (--trust PUBKEY)");
  } else if (!trusted && list.listPresent) {
    notes.push_back(std::string(kSha256ListName) + " has no signature beside it (" + name + ")");
  }
}

}  // namespace

ListCheck CheckAgainstList(const SignedList& list, const crypto::SignatureVerdict& signature, bool trusted,
                           const RunOutcome& outcome, const std::vector<Sha256Entry>& digested) {
  ListCheck check;
  check.signature = signature;
  const std::string listName = kSha256ListName;

  // Only a run with keys fails for want of a list; without keys its absence adds nothing.
  if (trusted && !list.listPresent) check.reasons.push_back("the folder has no " + listName);
  if (list.listPresent && !list.listRead) {
    const std::string why = listName + " cannot be read: " + list.listError;
    if (trusted) {
      check.reasons.push_back(why);
    } else {
      check.notes.push_back(why + "; no file's SHA-256 is checked");
    }
  }
  if (trusted && signature.status != crypto::SignatureStatus::kValid) check.reasons.push_back(signature.reason);
  NoteSignature(list, signature, trusted, check.notes);
  if (list.listRead) NoteMalformedLines(list.list, check.notes);

  // Each file digested, in the order digested.
  std::vector<ListedDigest> verdicts;
  std::vector<std::string> matching;
  bool differs = false;
  for (const Sha256Entry& file : digested) {
    // An unread list leaves every file kNotListed, which then adds neither reason nor note.
    const ListedDigest verdict = list.listRead ? list.list.Check(file.name, file.digest) : ListedDigest::kNotListed;
    verdicts.push_back(verdict);
    if (verdict == ListedDigest::kMatches) {
      matching.push_back(file.name);
    } else if (verdict == ListedDigest::kDiffers) {
      check.reasons.push_back(file.name + ": its SHA-256 differs from the one " + listName + " lists");
      differs = true;
    } else if (list.listRead) {
      (trusted ? check.reasons : check.notes).push_back(file.name + " is not listed in " + listName);
    }
  }
  // The summary note needs at least one file digested and every one of them matching.
  if (list.listRead && !digested.empty() && matching.size() == digested.size()) {
    check.notes.push_back(listName + ": the SHA-256 of every file digested matches (" + Joined(matching) + ")");
  }

  // Each slot's file: the last one of its name digested.
  for (std::size_t i = 0; i < kImageSlotCount; ++i) {
    if (outcome.files[i].empty()) continue;
    check.slots[i] = ListedDigest::kNotListed;
    // A later file of the same name overwrites an earlier verdict, so the slot keeps the last one
    // digested; a slot's file that was never digested stays kNotListed.
    for (std::size_t d = 0; d < digested.size(); ++d) {
      if (digested[d].name == outcome.files[i]) check.slots[i] = verdicts[d];
    }
  }

  // With keys any reason, a differing digest included, makes the folder kUntrusted; without keys
  // only a differing digest fails, and the other findings were only notes.
  if (trusted && !check.reasons.empty()) {
    check.failure = ListFailure::kUntrusted;
  } else if (differs) {
    check.failure = ListFailure::kDiffers;
  }
  return check;
}

}  // namespace auditor
