// The console, the processors and paths on Windows.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <thread>

#include "auditor_cli/console.h"

namespace auditor {

// A console program without standard output finds its writes failing, which reports the loss.
bool StandardOutputIsClosed() { return false; }

bool StderrIsTerminal() { return ::_isatty(_fileno(stderr)) != 0; }

unsigned ProcessorsAvailable() {
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? all : 1;
}

void UseBinaryStandardStreams() {
  ::_setmode(_fileno(stdout), _O_BINARY);
  ::_setmode(_fileno(stderr), _O_BINARY);
}

const char* PathSeparators() { return "\\/"; }

bool IsAbsolutePath(const std::string& path) {
  // "C:\..." or "C:/...", and "\\server\share\..." (or a path from the drive's root).
  const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  return drive || (!path.empty() && (path.front() == '\\' || path.front() == '/'));
}

}  // namespace auditor
