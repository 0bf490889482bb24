// The program's start as a whole process: from the spawn to a mapped window (goal: under 0.5 s;
// needs an X display, e.g. under xvfb-run) and the import check from spawn to exit (goal: under
// 20 ms). Each iteration starts the built program afresh.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>

#include "support/app/program_process.h"
#include "support/temp_dir.h"

namespace varn::test {
namespace {

using Clock = std::chrono::steady_clock;

void BM_StartToMappedWindow(benchmark::State& state) {
  std::optional<XWatch> x;
  try {
    x.emplace();
  } catch (const std::exception&) {
    state.SkipWithError("no X display");
    return;
  }
  testing::TempDir home;
  LinkedProgram linked;
  for (auto _ : state) {
    const auto start = Clock::now();
    ProgramProcess program({}, {{"HOME", home.path().string()}}, {}, linked.program());
    const std::optional<unsigned long> window = x->wait_for_mapped("Varnlo", 30.0);
    const auto mapped = Clock::now();
    if (!window) {
      state.SkipWithError("no window was mapped");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(mapped - start).count());
    x->send_delete_window(*window);
    if (program.wait() != 0) {
      state.SkipWithError("the program did not end with status 0");
      return;
    }
  }
}
BENCHMARK(BM_StartToMappedWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ImportCheck(benchmark::State& state) {
  for (auto _ : state) {
    ProgramProcess program({"--check"}, {{"DISPLAY", ""}});
    if (program.wait() != 0) {
      state.SkipWithError("the import check failed");
      return;
    }
  }
}
BENCHMARK(BM_ImportCheck)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace varn::test
