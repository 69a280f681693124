// The message texts the dialog shows for the verification results.
#pragma once

#include "verify/verify_result.h"

namespace auditor {

// The message the dialog shows for a result ("SUCCES!!!" for 0 and any code without a text).
const char* ResultText(VerifyResult result);

}  // namespace auditor
