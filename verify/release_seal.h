// Sealing a release folder: the checksum manifest a run of the folder reads
// back as matching, written only when the folder says unambiguously what it is.
#pragma once

#include <string>

#include "verify/verification_run.h"

namespace auditor {

// The manifest name a seal writes unless told another.
inline constexpr char kDefaultManifestName[] = "md5cs.txt";

// What sealing a folder comes to: the manifest text, or why there is none.
struct SealPlan {
  std::string refusal;   // empty when the folder can be sealed
  std::string manifest;  // one "LABEL DIGEST" line with CR LF per slot the mode compares and that has a file
};

// Classifies dir in state (after the start-up scan) as a run would and digests
// each slot's file. Refuses when the folder cannot be listed, a manifest exists
// (with force, one named manifestName does not count), two files claim one
// slot, no slot has a file, or a file cannot be read.
SealPlan PlanSeal(const std::string& dir, const AuditorState& state, const std::string& manifestName, bool force);

// Writes plan's manifest as dir/manifestName through a temporary file renamed
// into place (replacing an existing one with force); false with the system's
// reason in error when that fails.
bool WriteSeal(const std::string& dir, const SealPlan& plan, const std::string& manifestName, bool force,
               std::string& error);

}  // namespace auditor
