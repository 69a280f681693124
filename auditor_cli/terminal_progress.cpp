/*
 * Draws and clears a single progress line in place on the terminal while one file is digested;
 * OnFileStart, OnBytes and OnFileEnd are called in that order for each file.
 */
#include "auditor_cli/terminal_progress.h"

#include "auditor_cli/console.h"
#include "auditor_cli/printable.h"

namespace auditor {

namespace {

// Back to the start of the line and erase it.
constexpr char kClearLine[] = "\r\x1b[K";

}  // namespace

void TerminalProgress::OnFileStart(const std::string& name, std::uint64_t size) {
  const std::size_t slash = name.find_last_of(PathSeparators());
  // Only the part after the last path separator is shown, made printable.
  name_ = Printable(slash == std::string::npos ? name : name.substr(slash + 1));
  size_ = size;
  Draw(0);
}

void TerminalProgress::OnBytes(std::uint64_t bytesDone) {
  // Redraws once at least kRedrawBytes have passed since the last drawn count, or when the file is
  // complete.
  if (bytesDone - drawn_ >= kRedrawBytes || bytesDone == size_) Draw(bytesDone);
}

// Erases the line so the next output starts on a clean line.
void TerminalProgress::OnFileEnd() { out_ << kClearLine << std::flush; }

void TerminalProgress::Draw(std::uint64_t done) {
  drawn_ = done;
  out_ << kClearLine << name_ << ": " << done << " of " << size_ << " bytes" << std::flush;
}

}  // namespace auditor
