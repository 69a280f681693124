// JSON string literals for the auditor's machine-readable output.
#pragma once

#include <string>

// text as a JSON string literal, quotes included. Control characters, quotes
// and backslashes are escaped; bytes from 0x80 up are taken as Latin-1 and
// written as \u00XX, so the result is plain ASCII.
std::string JsonString(const std::string& text);
