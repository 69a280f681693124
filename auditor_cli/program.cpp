// image-auditor from its arguments to its exit status.
#include "auditor_cli/program.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "auditor_cli/cli_options.h"
#include "auditor_cli/exit_status.h"
#include "auditor_cli/folder_check.h"
#include "auditor_cli/folder_search.h"
#include "auditor_cli/printable.h"
#include "auditor_cli/run_summary.h"
#include "auditor_cli/terminal_progress.h"
#include "common/usage_error.h"

namespace auditor {

namespace {

constexpr char kProgram[] = "image-auditor";
// Back to the start of the line and erase it.
constexpr char kClearLine[] = "\r\x1b[K";

// CheckOne, with anything unexpected reported as an abandoned run.
FolderOutput CheckSafely(const CheckTarget& target, const CliOptions& options, const AuditKeys& keys, bool several,
                         DigestProgress* progress) {
  try {
    return CheckOne(target, options, keys, several, progress);
  } catch (const std::exception& e) {
    FolderOutput output;
    output.name = target.error.empty() ? target.folder : target.shown;
    output.err = "image-auditor: " + Printable(output.name) + ": " + e.what() + "\n";
    output.status = kExitAbandoned;
    output.failure = "no result: the run was abandoned";
    return output;
  }
}

// Prints one target's output and counts it; the status so far stays the first failure's.
void Print(const FolderOutput& output, const ProgramIo& io, RunSummary& summary, int& status) {
  io.out(output.out);
  io.err(output.err);
  summary.Add(output.name, output.failure);
  if (status == kExitVerified) status = output.status;
}

// Targets checked one after another on this thread, each printed when done.
void CheckInTurn(const std::vector<CheckTarget>& targets, const CliOptions& options, const AuditKeys& keys,
                 const ProgramIo& io, RunSummary& summary, int& status) {
  for (const CheckTarget& target : targets) {
    std::optional<TerminalProgress> progress;
    if (io.terminal != nullptr) progress.emplace(*io.terminal);
    Print(CheckSafely(target, options, keys, targets.size() > 1, progress ? &*progress : nullptr), io, summary, status);
  }
}

// Targets checked by jobs threads at once; each target's output is printed as
// soon as it and every target before it are done, so it reads as in turn.
void CheckAtOnce(const std::vector<CheckTarget>& targets, const CliOptions& options, const AuditKeys& keys,
                 unsigned jobs, const ProgramIo& io, RunSummary& summary, int& status) {
  std::vector<std::optional<FolderOutput>> outputs(targets.size());
  std::mutex mutex;
  std::condition_variable done;
  std::size_t next = 0;
  const auto work = [&] {
    for (;;) {
      std::size_t i = 0;
      {
        const std::lock_guard lock(mutex);
        if (next == targets.size()) return;
        i = next++;
      }
      FolderOutput output = CheckSafely(targets[i], options, keys, true, nullptr);
      const std::lock_guard lock(mutex);
      outputs[i] = std::move(output);
      done.notify_all();
    }
  };
  std::vector<std::thread> workers;
  for (unsigned j = 0; j < jobs; ++j) workers.emplace_back(work);

  for (std::size_t i = 0; i < targets.size(); ++i) {
    FolderOutput output;
    {
      std::unique_lock lock(mutex);
      done.wait(lock, [&] { return outputs[i].has_value(); });
      output = std::move(*outputs[i]);
    }
    if (io.terminal != nullptr) *io.terminal << kClearLine << std::flush;
    Print(output, io, summary, status);
    if (io.terminal != nullptr) {
      *io.terminal << i + 1 << " of " << targets.size() << " folders checked" << std::flush;
    }
  }
  if (io.terminal != nullptr) *io.terminal << kClearLine << std::flush;
  for (std::thread& worker : workers) worker.join();
}

}  // namespace

int RunImageAuditor(const std::vector<std::string>& args, const ProgramIo& io) {
  const CliParse parse = ParseCommandLine(args);
  if (!parse.error.empty()) {
    std::ostringstream err;
    common::WriteUsageError(err, kProgram, parse.error);
    io.err(err.str());
    return kExitUsage;
  }
  const CliOptions& options = parse.options;
  if (options.help) {
    io.out(UsageText());
    return kExitVerified;
  }
  if (options.version) {
    std::ostringstream out;
    common::WriteVersion(out, kProgram);
    io.out(out.str());
    return kExitVerified;
  }

  // Every key is loaded before any folder is touched: one that cannot be used ends the command.
  AuditKeys keys;
  std::vector<std::string> keyErrors;
  if (!keys.Load(options.trustKeys, options.signKey, keyErrors)) {
    std::string err;
    for (const std::string& error : keyErrors) err += std::string(kProgram) + ": " + Printable(error) + "\n";
    io.err(err);
    return kExitRefused;
  }

  const std::vector<CheckTarget> targets = TargetsToCheck(options);
  ProgramIo checked = io;
  if (options.noProgress) checked.terminal = nullptr;
  const unsigned jobs =
      std::min<std::size_t>(options.jobs != 0 ? options.jobs : std::max(io.processors, 1u), targets.size());
  RunSummary summary;
  int status = kExitVerified;
  if (jobs <= 1) {
    CheckInTurn(targets, options, keys, checked, summary, status);
  } else {
    CheckAtOnce(targets, options, keys, jobs, checked, summary, status);
  }
  // With several folders the last line counts them; --quiet keeps it only when one failed.
  if (targets.size() > 1 && (!options.quiet || summary.AnyFailed())) io.err(summary.Line());
  return status;
}

}  // namespace auditor
