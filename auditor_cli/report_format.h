// The auditor's two output forms: text for people, one JSON object for programs.
#pragma once

#include <string>

#include "auditor_cli/audit.h"
#include "auditor_cli/exit_status.h"

namespace auditor {

// Mode, then each group in the dialog's order with its verdict, the file
// digested and its two texts, then the result text as the last line. Texts
// from the folder are shown with their control bytes escaped.
std::string HumanReport(const AuditReport& report);

// The JSON object of the dialog's state after the run, the folder, the compared
// slots and the notes, on one line; with a list check, each slot's "sha256",
// the check's reasons among the notes and the "signature" at the end.
std::string JsonReport(const AuditReport& report);

// Exit status: 20 when the run was abandoned; 22 when keys were given and the
// folder does not prove who made it; 21 when a SHA-256 differs and the result is
// success; else the result.
int ExitStatus(const AuditReport& report);

}  // namespace auditor
