// SHA-256 of the platform's cryptography beside our MD5: the update through
// pieces of several sizes, both digests over the same 1 KiB chunks in one pass
// and on two threads, and a 64 MiB file read as the engine reads it, against the
// sha256sum command on the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/crypto/sha256.h"
#include "platform/files/file.h"
#include "verify/dual_digest.h"
#include "verify/md5_checksum.h"

namespace {

constexpr std::uint32_t kChunk = auditor::CMD5Checksum::kChunkBytes;

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> data(size);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return data;
}

void CountBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

void Md5Over(const std::vector<std::uint8_t>& data, std::size_t piece) {
  auditor::CMD5Checksum md5;
  for (std::size_t at = 0; at < data.size(); at += piece)
    md5.Update(data.data() + at, static_cast<std::uint32_t>(piece));
  benchmark::DoNotOptimize(md5.FinalHex());
}

void Sha256Over(const std::vector<std::uint8_t>& data, std::size_t piece) {
  crypto::Sha256 sha;
  for (std::size_t at = 0; at < data.size(); at += piece) sha.Update(data.data() + at, piece);
  benchmark::DoNotOptimize(sha.Final());
}

// SHA-256 over 1 MiB in pieces of state.range(0) bytes (1024: the engine's chunk).
void BM_Sha256Update(benchmark::State& state) {
  const std::vector<std::uint8_t> data = Pattern(1 << 20);
  for ([[maybe_unused]] auto _ : state) Sha256Over(data, static_cast<std::size_t>(state.range(0)));
  CountBytes(state, data.size());
}
BENCHMARK(BM_Sha256Update)->Arg(64)->Arg(1024)->Arg(65536);

// Our MD5 in the same harness, for the comparison in one run.
void BM_Md5Update(benchmark::State& state) {
  const std::vector<std::uint8_t> data = Pattern(1 << 20);
  for ([[maybe_unused]] auto _ : state) Md5Over(data, static_cast<std::size_t>(state.range(0)));
  CountBytes(state, data.size());
}
BENCHMARK(BM_Md5Update)->Arg(1024);

// Both digests over each 1 KiB chunk in turn, on one thread.
void BM_BothOnePass(benchmark::State& state) {
  const std::vector<std::uint8_t> data = Pattern(1 << 20);
  for ([[maybe_unused]] auto _ : state) {
    auditor::CMD5Checksum md5;
    crypto::Sha256 sha;
    for (std::size_t at = 0; at < data.size(); at += kChunk) {
      md5.Update(data.data() + at, kChunk);
      sha.Update(data.data() + at, kChunk);
    }
    benchmark::DoNotOptimize(md5.FinalHex());
    benchmark::DoNotOptimize(sha.Final());
  }
  CountBytes(state, data.size());
}
BENCHMARK(BM_BothOnePass);

// Both digests over the same 16 MiB, MD5 on this thread and SHA-256 on another.
void BM_BothTwoThreads(benchmark::State& state) {
  const std::vector<std::uint8_t> data = Pattern(16 << 20);
  for ([[maybe_unused]] auto _ : state) {
    std::thread sha([&data] { Sha256Over(data, kChunk); });
    Md5Over(data, kChunk);
    sha.join();
  }
  CountBytes(state, data.size());
}
BENCHMARK(BM_BothTwoThreads)->UseRealTime()->Unit(benchmark::kMillisecond);

// A 64 MiB file in the page cache, made once for the file benchmarks.
const std::filesystem::path& BenchFile() {
  static const std::filesystem::path path = [] {
    std::filesystem::path file = std::filesystem::temp_directory_path() / "tz480-bench-sha256.bin";
    const std::vector<std::uint8_t> block = Pattern(1 << 20);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 64; ++i)
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    return file;
  }();
  return path;
}
constexpr std::size_t kFileBytes = std::size_t{64} << 20;

// The file read in 1 KiB chunks through the engine's file class, each chunk into
// MD5 alone (range 0), SHA-256 alone (1) or both (2).
void BM_File(benchmark::State& state) {
  const std::string path = BenchFile().string();
  for ([[maybe_unused]] auto _ : state) {
    platform::CFile file(path, auditor::CMD5Checksum::kOpenFlags);
    auditor::CMD5Checksum md5;
    crypto::Sha256 sha;
    std::uint8_t buffer[kChunk];
    while (const std::uint32_t n = file.Read(buffer, kChunk)) {
      if (state.range(0) != 1) md5.Update(buffer, n);
      if (state.range(0) != 0) sha.Update(buffer, n);
    }
    benchmark::DoNotOptimize(md5.FinalHex());
    benchmark::DoNotOptimize(sha.Final());
  }
  CountBytes(state, kFileBytes);
}
BENCHMARK(BM_File)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same file as a run digests it: MD5 alone (range 0, a folder without
// SHA256SUMS), or both digests in one read with SHA-256 on a second thread (1).
void BM_RunDigest(benchmark::State& state) {
  const std::string path = BenchFile().string();
  for ([[maybe_unused]] auto _ : state) {
    if (state.range(0) == 0) {
      benchmark::DoNotOptimize(auditor::CMD5Checksum::DigestOfPath(path));
    } else {
      benchmark::DoNotOptimize(auditor::DigestBothOfPath(path));
    }
  }
  CountBytes(state, kFileBytes);
}
BENCHMARK(BM_RunDigest)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The sha256sum command on the same file (a process of its own each time, its output discarded).
void BM_Sha256sumCommand(benchmark::State& state) {
  std::string program = "sha256sum";
  std::string file = BenchFile().string();
  char* const argv[] = {program.data(), file.data(), nullptr};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for ([[maybe_unused]] auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    if (::posix_spawnp(&pid, "sha256sum", &actions, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("sha256sum failed");
      break;
    }
  }
  ::posix_spawn_file_actions_destroy(&actions);
  CountBytes(state, kFileBytes);
}
BENCHMARK(BM_Sha256sumCommand)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
