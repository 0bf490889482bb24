// The health monitor's hot paths: the UI heartbeat (five times a second on the UI thread), one
// health-file rewrite (every resource sample and every recorded exception) and one replay of a
// folder of 16 + 50 health files (every resource sample, goal: under 20 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/clock.h"
#include "health/ids.h"
#include "health/monitor.h"
#include "support/temp_dir.h"
#include "update/sha256.h"

namespace varn {
namespace {

namespace fs = std::filesystem;

constexpr char kInstallation[] = "00112233445566778899aabbccddeeff";

HealthCollaborators quiet() {
  return {.sample = [] { return unmeasured_metrics(); }};
}

void BM_Pulse(benchmark::State& state) {
  HealthMonitor monitor(
      "/nonexistent", [](Json) { return true; }, quiet());
  for (auto _ : state) monitor.pulse();
}
BENCHMARK(BM_Pulse);

void BM_SnapshotAndPersist(benchmark::State& state) {
  testing::TempDir dir;
  HealthMonitor monitor(
      dir.path() / "Varnlo Health", [](Json) { return true; }, quiet());
  monitor.bind({{"event", "start"}, {"id", "run"}}, kInstallation);
  Json frames = Json::array();
  for (int i = 0; i < 8; ++i) {
    frames.push_back({{"module", "varn_clicker"}, {"function", "step"}, {"line", 100 + i}});
  }
  monitor.state().stack.store(frames);  // the largest record: a full stack
  for (auto _ : state) monitor.persist();
}
BENCHMARK(BM_SnapshotAndPersist)->Unit(benchmark::kMicrosecond);

// 66 files of earlier starts by the same owner, newest first: the newest 8 belong to ended
// starts and are reported in full (the sink refuses, so every call offers them again); the other
// 58 belong to running starts, so the report pass reads them up to the liveness test and the
// deletion pass reads and keeps them.
void BM_Replay16Plus50(benchmark::State& state) {
  testing::TempDir dir;
  const fs::path folder = dir.path() / "Varnlo Health";
  fs::create_directory(folder);
  const std::string owner = sha256_hex(kInstallation);
  const auto now = fs::file_time_type::clock::now();
  const std::int64_t wall = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
  for (int i = 0; i < 66; ++i) {
    char instance[33];
    std::snprintf(instance, sizeof instance, "%032x", i + 1);
    Json health = unmeasured_metrics();
    health["instance"] = instance;
    health["prior_session"] = false;
    for (const char* key :
         {"uptime_ms", "ui_delay_ms", "watchdog_gap_ms", "queue_depth", "dropped", "fault_time"}) {
      health[key] = 0;
    }
    health["failure"] = "none";
    health["stack"] = Json::array();
    const Json file = {{"owner", owner},       {"pid", i < 8 ? 100000 + i : 200000 + i},
                       {"updated", wall - 60}, {"clean", false},
                       {"health", health},     {"event_id", instance}};
    const fs::path path = folder / (std::string(instance) + ".json");
    testing::write_file(path, file.dump());
    fs::last_write_time(path, now - std::chrono::seconds(i + 1));
  }
  HealthCollaborators with = quiet();
  with.alive = [](const Json& pid) { return pid.get<std::int64_t>() >= 200000; };
  std::int64_t offered = 0;
  const HealthSink refuse = [&](Json) {
    ++offered;
    return false;
  };
  HealthMonitor monitor(folder, refuse, with);
  monitor.bind({{"event", "start"}}, kInstallation);
  for (auto _ : state) monitor.replay();
  state.counters["reports"] =
      benchmark::Counter(static_cast<double>(offered), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Replay16Plus50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varn
