// What image-auditor needs of the operating system beyond files: the console,
// the processors and the form of paths. One implementation per platform.
#pragma once

#include <string>

namespace auditor {

// True when standard output was closed when the program started (before
// anything took its descriptor): whatever is written there is lost.
bool StandardOutputIsClosed();

// True when standard error is a terminal (the progress line is drawn there only).
bool StderrIsTerminal();

// The processors this process may run on.
unsigned ProcessorsAvailable();

// Standard output and error pass bytes through unchanged (no line-end translation).
void UseBinaryStandardStreams();

// The characters that separate a path's folders ("/"; on Windows "\\" and "/").
const char* PathSeparators();

// True when path names a folder from the root rather than from the current folder.
bool IsAbsolutePath(const std::string& path);

}  // namespace auditor
