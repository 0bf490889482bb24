// SHA-256 of 100 MiB: sha256_hex on bytes in memory beside `openssl dgst -sha256` of the same
// bytes (from a file written once, read from the page cache) in the same run. Goal: sha256_hex
// at least 0.9 of openssl's throughput; compare the two bytes_per_second figures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "update/sha256.h"

namespace {

constexpr std::size_t kBytes = 100u << 20;

const std::string& payload() {
  static const std::string bytes = [] {
    std::string out(kBytes, '\0');
    std::uint64_t state = 0x9E3779B97F4A7C15u;  // xorshift: incompressible, reproducible
    for (std::size_t i = 0; i < out.size(); ++i) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      out[i] = static_cast<char>(state);
    }
    return out;
  }();
  return bytes;
}

const std::filesystem::path& payload_file() {
  static const std::filesystem::path path = [] {
    auto p = std::filesystem::temp_directory_path() /
             ("varnlo-bench-sha256-" + std::to_string(::getpid()));
    std::ofstream(p, std::ios::binary)
        .write(payload().data(), static_cast<std::streamsize>(payload().size()));
    return p;
  }();
  return path;
}

struct RemoveFile {
  ~RemoveFile() {
    std::error_code ignored;
    std::filesystem::remove(payload_file(), ignored);
  }
} remove_at_exit;

void BM_Sha256Hex(benchmark::State& state) {
  const std::string& bytes = payload();
  for (auto _ : state) benchmark::DoNotOptimize(varn::sha256_hex(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_Sha256Hex)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpensslDgst(benchmark::State& state) {
  const std::string command = "openssl dgst -sha256 -r '" + payload_file().string() + "'";
  const std::string expected = varn::sha256_hex(payload());
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = ::popen(command.c_str(), "r");
    char line[256] = {};
    const bool read = pipe && std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = pipe ? ::pclose(pipe) : -1;
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!read || status != 0 || std::string(line).substr(0, 64) != expected) {
      state.SkipWithError("openssl dgst failed or disagrees with sha256_hex");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_OpensslDgst)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace
