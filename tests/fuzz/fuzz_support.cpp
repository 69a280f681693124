/*
 * A failed check prints file, line and condition to stderr and aborts; each debug line must end in
 * CR LF before it counts.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

void Check(bool condition, const char* text, const char* file, int line) {
  if (condition) return;
  (void)std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, text);
  std::abort();
}

void CheckedDebugOutput::Write(std::u16string_view line) {
  FUZZ_CHECK(line.size() >= 2 && line.substr(line.size() - 2) == u"\r\n");
  ++lineCount;
}

}  // namespace fuzzing
