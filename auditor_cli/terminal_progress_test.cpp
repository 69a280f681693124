/*
 * Feeds one file's progress through a TerminalProgress and checks the exact bytes it writes.
 */
#include "auditor_cli/terminal_progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace auditor {

namespace {

TEST(TerminalProgress, RedrawsOneLineAndClearsItAtTheEnd) {
  std::ostringstream out;
  TerminalProgress progress(out);
  const std::uint64_t size = 2 * TerminalProgress::kRedrawBytes + 10;
  // The folder part "/release/" is expected to vanish from the shown name.
  progress.OnFileStart("/release/NK.out", size);
  progress.OnBytes(65536);                                  // too little to redraw
  progress.OnBytes(TerminalProgress::kRedrawBytes);         // redraw
  // Only 1024 bytes have passed since the redraw at kRedrawBytes, which is below the threshold, so
  // nothing is drawn.
  progress.OnBytes(TerminalProgress::kRedrawBytes + 1024);  // too little again
  progress.OnBytes(size);                                   // the end is always drawn
  progress.OnFileEnd();
  const std::string total = std::to_string(size);
  // Expects three draws (at 0, at kRedrawBytes and at the full size) and then one final clear.
  EXPECT_EQ(out.str(), "\r\x1b[KNK.out: 0 of " + total + " bytes" +
                           "\r\x1b[KNK.out: " + std::to_string(TerminalProgress::kRedrawBytes) + " of " + total +
                           " bytes" + "\r\x1b[KNK.out: " + total + " of " + total + " bytes" + "\r\x1b[K");
}

}  // namespace

}  // namespace auditor
