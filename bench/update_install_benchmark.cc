// Installing a 100 MiB compiled release from nginx on the loopback address (download_native:
// fetch, verification, release folder, pointer) beside curl + sha256sum + unzip of the same
// package in the same run. Goals: the installation within 2x of the three tools' time, and its
// peak resident memory under 2.5x the package. Compare the two benchmarks' times. The
// installation reports peak_MiB (this process's high-water mark, reset before each run) and
// added_MiB (that peak above what was resident before the run); the tools report the largest
// of their three peaks, each measured by GNU time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/update/nginx_server.h"
#include "support/update/packages.h"
#include "update/install_native.h"
#include "update/native_feed.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kProgramBytes = 100u << 20;
constexpr char kTarget[] = "windows-x64";

// One server and one package for the whole run.
struct Setup {
  varn::testing::TempDir dir;
  varn::testing::TestCa ca{dir.path(), "bench"};
  varn::testing::NginxServer server{dir / "nginx", {{ca.issue("site", {"127.0.0.1"}), ""}}};
  varn::UpdateContext ctx;
  varn::Json entry;
  std::size_t package_bytes = 0;

  Setup() {
    ctx.version = "1.19.22";
    ctx.target = kTarget;
    ctx.ca_file = ca.cert_file();
    ctx.update_host = "127.0.0.1:" + std::to_string(server.port(0));
    ctx.data_root = dir / "data";
    // The package is made and written in a scope of its own, so its memory is given back before
    // anything is measured.
    std::string program(kProgramBytes, '\0');
    std::uint64_t state = 0x9E3779B97F4A7C15u;  // xorshift: incompressible, reproducible
    for (std::size_t i = 0; i < program.size(); ++i) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      program[i] = static_cast<char>(state);
    }
    program[0] = 'M';
    program[1] = 'Z';
    std::vector<varn::testing::PackageFile> files = {
        {"Varnlo.exe", std::move(program), 493},
        {"certs/cacert.pem", "-----BEGIN CERTIFICATE-----\n", 420}};
    const std::string payload =
        varn::testing::compiled_package(files, "1.19.23", kTarget, /*stored=*/true);
    files.clear();
    entry = varn::testing::compiled_entry(ctx, payload, "1.19.23", kTarget);
    package_bytes = payload.size();
    const fs::path folder = server.root() / "downloads" / "varnlo-native" / kTarget;
    fs::create_directories(folder);
    std::ofstream(folder / "Varnlo-windows-x64-1.19.23.zip", std::ios::binary)
        .write(payload.data(), static_cast<std::streamsize>(payload.size()));
  }
  std::string url() const { return entry.at("url").get<std::string>(); }
};

Setup& setup() {
  static const std::unique_ptr<Setup> instance = std::make_unique<Setup>();
  return *instance;
}

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS").
long status_kib(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Lowers the high-water mark of resident memory to what is resident now.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_InstallCompiled100MiB(benchmark::State& state) {
  Setup& s = setup();
  long peak_kib = 0;
  long base_kib = 0;
  long added_kib = 0;  // above what was resident before the run
  for (auto _ : state) {
    fs::remove_all(s.ctx.data_root);
    reset_peak();
    base_kib = status_kib("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const fs::path exe = varn::download_native(s.ctx, s.entry, kTarget, s.ctx.version);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    peak_kib = std::max(peak_kib, status_kib("VmHWM"));
    added_kib = std::max(added_kib, status_kib("VmHWM") - base_kib);
    if (fs::file_size(exe) != kProgramBytes) {
      state.SkipWithError("the installed program has the wrong size");
      return;
    }
  }
  const double package_mib = static_cast<double>(s.package_bytes) / (1 << 20);
  state.counters["package_MiB"] = package_mib;
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024;
  state.counters["peak_per_package"] = static_cast<double>(peak_kib) / 1024 / package_mib;
  state.counters["added_MiB"] = static_cast<double>(added_kib) / 1024;
  state.counters["added_per_package"] = static_cast<double>(added_kib) / 1024 / package_mib;
}
BENCHMARK(BM_InstallCompiled100MiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Runs argv (no shell) through GNU time with its output into `out` and returns the peak
// resident memory of the tool alone in KiB, or -1 when it failed. (A program started straight
// from this process would report this process's own memory as its peak: the two share it until
// the program is loaded.)
long run(const std::vector<std::string>& tool, const fs::path& out, const fs::path& report) {
  std::vector<std::string> argv = {"/usr/bin/time", "-f", "%M", "-o", report.string()};
  argv.insert(argv.end(), tool.begin(), tool.end());
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  long kib = -1;
  std::ifstream(report) >> kib;
  return kib;
}

void BM_CurlSha256sumUnzip100MiB(benchmark::State& state) {
  Setup& s = setup();
  const fs::path work = s.dir / "tools";
  const fs::path zip = work / "package.zip";
  const fs::path out = work / "output.txt";
  const fs::path report = s.dir / "time.txt";
  long peak_kib = 0;
  for (auto _ : state) {
    fs::remove_all(work);
    fs::create_directories(work / "unpacked");
    const auto start = std::chrono::steady_clock::now();
    const long curl = run({"/usr/bin/curl", "-sS", "--cacert", s.ca.cert_file().string(), "-o",
                           zip.string(), s.url()},
                          out, report);
    const long sha = run({"/usr/bin/sha256sum", zip.string()}, out, report);
    const long unzip =
        run({"/usr/bin/unzip", "-q", "-o", zip.string(), "-d", (work / "unpacked").string()}, out,
            report);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (curl < 0 || sha < 0 || unzip < 0) {
      state.SkipWithError("curl, sha256sum or unzip failed");
      return;
    }
    peak_kib = std::max({peak_kib, curl, sha, unzip});
  }
  const double package_mib = static_cast<double>(s.package_bytes) / (1 << 20);
  state.counters["package_MiB"] = package_mib;
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024;
  state.counters["peak_per_package"] = static_cast<double>(peak_kib) / 1024 / package_mib;
}
BENCHMARK(BM_CurlSha256sumUnzip100MiB)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
