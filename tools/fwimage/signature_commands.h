// fwimage sign and verify: detached signatures of any file, made and checked
// as FirmLoader checks them on a device that trusts keys.
#pragma once

#include <map>
#include <ostream>
#include <span>
#include <string>

#include "platform/crypto/trusted_keys.h"
#include "tools/fwimage/cli_arguments.h"
#include "tools/fwimage/key_files.h"

namespace fwtool {

// The options of sign.
std::span<const OptionDef> SignOptionDefs();
// The options of verify.
std::span<const OptionDef> VerifyOptionDefs();

// fwimage sign --key=KEY FILE: writes the signature over FILE to FILE.sig (or
// --signature's file) and says so on out; the exit status, with the reason on
// err. Throws UsageError.
int SignCommand(const Options& options, std::ostream& out, std::ostream& err);

// fwimage verify --key=PUB... FILE: the verdict of the keys on FILE's signature
// on out; 0 when valid, 1 when missing or invalid, or a file or key that cannot
// be used, with the reason on err. Throws UsageError.
int VerifyCommand(const Options& options, std::ostream& out, std::ostream& err);

// verdict as one line: "valid, made by KEYFILE (key FINGERPRINT)" with the file fileOf
// names for the fingerprint, "missing: REASON", "invalid: REASON".
std::string VerdictText(const crypto::SignatureVerdict& verdict, const std::map<std::string, std::string>& fileOf);

}  // namespace fwtool
