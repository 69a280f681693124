// The message texts of the verification results.
#include "verify/result_text.h"

namespace auditor {

// Codes 1 to 13 each have their own text. Code 1 is a missing manifest, 2 to 7 a missing file per
// slot, and 8 to 13 a digest mismatch in the same slot order: kernel, EBOOT, SBOOT, IPL, merged,
// updater.
const char* ResultText(VerifyResult result) {
  switch (result) {
    case 1:
      return "FAIL !!! CHECKSUM FILE IS NOT FOUND";
    case 2:
      return "FAIL !!! KERNEL(NK) FILE IS NOT FOUND";
    case 3:
      return "FAIL !!! EBOOT FILE IS NOT FOUND";
    case 4:
      return "FAIL !!! SBOOT FILE IS NOT FOUND";
    case 5:
      return "FAIL !!! IPL FILE IS NOT FOUND";
    case 6:
      return "FAIL !!! MERGED FILE IS NOT FOUND";
    case 7:
      return "FAIL !!! FIRMLOADER FILE IS NOT FOUND";
    case 8:
      return "FAIL !!! KERNEL's CHECKSUM IS DIFFERENCE";
    case 9:
      return "FAIL !!! EBOOT's CHECKSUM IS DIFFERENCE";
    case 10:
      return "FAIL !!! SBOOT's CHECKSUM IS DIFFERENCE";
    case 11:
      return "FAIL !!! IPL's CHECKSUM IS DIFFERENCE";
    case 12:
      return "FAIL !!! MERGED's CHECKSUM IS DIFFERENCE";
    case 13:
      return "FAIL !!! FIRMLOADER's CHECKSUM IS DIFFERENCE";
    // Zero, negative codes and codes above 13 all land here and read as success.
    default:
      return "SUCCES!!!";
  }
}

}  // namespace auditor
