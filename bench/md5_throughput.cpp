// MD5 throughput: the transform through Update, and whole files through DigestOfPath.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "verify/md5_checksum.h"

namespace {

// Update over a buffer in pieces of state.range(0) bytes (1024: the engine's chunk).
void BM_Update(benchmark::State& state) {
  const std::size_t piece = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> data(1 << 20);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 7);
  for ([[maybe_unused]] auto _ : state) {
    auditor::CMD5Checksum md5;
    for (std::size_t at = 0; at < data.size(); at += piece)
      md5.Update(data.data() + at, static_cast<std::uint32_t>(piece));
    benchmark::DoNotOptimize(md5.FinalHex());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Update)->Arg(64)->Arg(1024)->Arg(65536);

// DigestOfPath of a 64 MiB file in the page cache: reading and hashing together.
void BM_DigestOfPath(benchmark::State& state) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "tz480-bench-md5.bin";
  const std::size_t size = 64u << 20;
  {
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 2654435761u >> 13);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written < size; written += block.size())
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(auditor::CMD5Checksum::DigestOfPath(path.string()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
  std::filesystem::remove(path);
}
BENCHMARK(BM_DigestOfPath)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
