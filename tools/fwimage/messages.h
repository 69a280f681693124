// How fwimage names files and reports failures.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "platform/files/file_writer.h"

namespace fwtool {

// name as fwimage shows it: every control byte written as \xhh, CR and LF as \r and \n,
// so that no byte of a file name reaches a terminal as a control.
std::string Shown(std::string_view name);

// Writes "fwimage: MESSAGE" and a line end to err; returns status.
int Fail(std::ostream& err, int status, std::string_view message);

// The exit status of writing the output file path that ended in failure (with the
// system's error): a name that may not be written over is refused input, anything
// else an output error, each said on err.
int WriteStatus(platform::WriteFailure failure, const std::string& path, const std::string& error, std::ostream& err);

}  // namespace fwtool
