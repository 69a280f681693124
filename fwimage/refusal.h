// Why a validation refused a candidate or the scan refused what it found, as
// data: the cause and the values that decided it. The validations and the scan
// record it beside the result they return; reports only put it into words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace firmloader {

// What decided a refusal.
enum class RefusalCause {
  // A candidate file that could not be used (CHK_ACCESS).
  cannotOpen,      // the file could not be opened
  cannotPosition,  // positioning at found (a byte offset) failed
  cannotRead,      // reading field failed
  // A candidate's information block.
  magic,            // the magic text is not the family's (CHK_FOREIGN)
  hwRevision,       // the hardware revision is not an accepted one (CHK_FOREIGN, CHK_MISMATCH)
  newDisplayPanel,  // the device has the new display panel and the OS version fails its rule (CHK_NEWLCD)
  // A candidate image file's words (CHK_MISMATCH).
  romSignature,
  fileSize,
  tocOffset,
  tocAddress,
  // A candidate on a device that requires signatures (CHK_SIGNATURE): found says what is
  // wrong with its signature, allowed lists the fingerprints of the keys trusted.
  signature,
  // The scan.
  noPackageName,       // quiet mode without a package name
  packageNameRefused,  // the quiet package name is not a plain file name; field says why
  packageNotFound,     // the quiet package name matches nothing on the card or in the root
  nothingAccepted,     // no candidate counted: none was found, or every one was refused
  revisionGate,        // a counted package lacks a block, or a block's hardware revision is not accepted
  multipleCopies,      // more than one package, or more than one image of a kind (part), found times
  combination,         // the parts found (found) may not be installed together; allowed: the sets that may
};

// One refusal and its values.
struct Refusal {
  RefusalCause cause = RefusalCause::cannotOpen;
  std::uint8_t bits = 0;             // the CHK_* bits this cause set (0 for the scan's causes)
  std::string part;                  // "SBOOT", "EBOOT", "NK" for a package's part or a scan's kind; else empty
  std::string field;                 // what was tested or read ("magic", "hwRevision", "information block", ...)
  std::string found;                 // the value found: a text as its bytes, a number as the debug line writes it
  std::vector<std::string> allowed;  // the values or ranges allowed
  std::uint32_t error = 0;           // the system's error code, for a file that could not be used
};

using Refusals = std::vector<Refusal>;

}  // namespace firmloader
