// The auditor's two output forms: text for people, one JSON object for programs.
#pragma once

#include <string>

#include "auditor_cli/audit.h"

namespace auditor {

// Mode, then each group in the dialog's order with its two texts and verdict,
// then the result text as the last line.
std::string HumanReport(const AuditReport& report);

// The JSON object of the dialog's state after the run, with a line end.
std::string JsonReport(const AuditReport& report);

// Exit status: the result, or 20 when the run was abandoned.
int ExitStatus(const AuditReport& report);

constexpr int kExitAbandoned = 20;
constexpr int kExitUsage = 2;

}  // namespace auditor
