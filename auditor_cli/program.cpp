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
#include "auditor_cli/terminal_progress.h"
#include "common/usage_error.h"

namespace auditor {

namespace {

constexpr char kProgram[] = "image-auditor";
// Back to the start of the line and erase it.
constexpr char kClearLine[] = "\r\x1b[K";

// CheckFolder, with anything unexpected reported as an abandoned run.
FolderOutput CheckFolderSafely(const std::string& folder, const CliOptions& options, bool several,
                               DigestProgress* progress) {
  try {
    return CheckFolder(folder, options, several, progress);
  } catch (const std::exception& e) {
    return {"", "image-auditor: " + Printable(folder) + ": " + e.what() + "\n", kExitAbandoned};
  }
}

// Folders checked one after another on this thread, each printed when done.
int CheckInTurn(const std::vector<std::string>& folders, const CliOptions& options, const ProgramIo& io) {
  int status = 0;
  for (const std::string& folder : folders) {
    std::optional<TerminalProgress> progress;
    if (io.terminal != nullptr) progress.emplace(*io.terminal);
    const FolderOutput output = CheckFolderSafely(folder, options, folders.size() > 1, progress ? &*progress : nullptr);
    io.out(output.out);
    io.err(output.err);
    if (status == 0) status = output.status;
  }
  return status;
}

// Folders checked by jobs threads at once; each folder's output is printed as
// soon as it and every folder before it are done, so it reads as in turn.
int CheckAtOnce(const std::vector<std::string>& folders, const CliOptions& options, unsigned jobs,
                const ProgramIo& io) {
  std::vector<std::optional<FolderOutput>> outputs(folders.size());
  std::mutex mutex;
  std::condition_variable done;
  std::size_t next = 0;
  const auto work = [&] {
    for (;;) {
      std::size_t i = 0;
      {
        const std::lock_guard lock(mutex);
        if (next == folders.size()) return;
        i = next++;
      }
      FolderOutput output = CheckFolderSafely(folders[i], options, true, nullptr);
      const std::lock_guard lock(mutex);
      outputs[i] = std::move(output);
      done.notify_all();
    }
  };
  std::vector<std::thread> workers;
  for (unsigned j = 0; j < jobs; ++j) workers.emplace_back(work);

  int status = 0;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    FolderOutput output;
    {
      std::unique_lock lock(mutex);
      done.wait(lock, [&] { return outputs[i].has_value(); });
      output = std::move(*outputs[i]);
    }
    if (io.terminal != nullptr) *io.terminal << kClearLine << std::flush;
    io.out(output.out);
    io.err(output.err);
    if (io.terminal != nullptr) {
      *io.terminal << i + 1 << " of " << folders.size() << " folders verified" << std::flush;
    }
    if (status == 0) status = output.status;
  }
  if (io.terminal != nullptr) *io.terminal << kClearLine << std::flush;
  for (std::thread& worker : workers) worker.join();
  return status;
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
    return 0;
  }
  if (options.version) {
    std::ostringstream out;
    common::WriteVersion(out, kProgram);
    io.out(out.str());
    return 0;
  }

  const std::vector<std::string> folders = FoldersToVerify(options.folders, options.recursive);
  ProgramIo checked = io;
  if (options.noProgress) checked.terminal = nullptr;
  const unsigned jobs =
      std::min<std::size_t>(options.jobs != 0 ? options.jobs : std::max(io.processors, 1u), folders.size());
  if (jobs <= 1) return CheckInTurn(folders, options, checked);
  return CheckAtOnce(folders, options, jobs, checked);
}

}  // namespace auditor
