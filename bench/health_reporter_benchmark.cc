// The costs that land on the threads that report: one submission to the diagnostic reporter
// (run events on the UI thread, health events inside exception hooks), one stack mark entered
// and left (every marked scope), and one tick of an unbound and of a bound watchdog step that
// has nothing due (every second on the watchdog thread).
#include <benchmark/benchmark.h>

#include <memory>

#include "health/monitor.h"
#include "health/reporter.h"
#include "health/stack.h"

namespace varn {
namespace {

std::unique_ptr<DiagnosticReporter> idle_reporter() {
  return std::make_unique<DiagnosticReporter>(
      "00112233445566778899aabbccddeeff", [](std::string_view, const Json&) {},
      ReporterOptions{.version = "1", .start_worker = false});
}

// Refused submissions: the queue is full and each one only counts.
void BM_SubmitToAFullQueue(benchmark::State& state) {
  auto reporter = idle_reporter();
  const Json event = {{"event", "stop"}, {"code", "user_stop"}, {"clicks", 12}};
  for (std::size_t i = 0; i < kDiagnosticQueueSize; ++i) reporter->submit_for(event);
  for (auto _ : state) benchmark::DoNotOptimize(reporter->submit_for(event));
}
BENCHMARK(BM_SubmitToAFullQueue);

// Queued submissions: a fresh reporter (outside the timing) every 128 events.
void BM_SubmitQueued(benchmark::State& state) {
  auto reporter = idle_reporter();
  const Json event = {{"event", "stop"}, {"code", "user_stop"}, {"clicks", 12}};
  for (auto _ : state) {
    if (reporter->queued() == kDiagnosticQueueSize) {
      state.PauseTiming();
      reporter = idle_reporter();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(reporter->submit_for(event));
  }
}
BENCHMARK(BM_SubmitQueued);

void BM_StackMark(benchmark::State& state) {
  for (auto _ : state) {
    StackMark mark;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StackMark);

void BM_TickWithNothingDue(benchmark::State& state) {
  HealthMonitor monitor("/nonexistent", [](Json) { return true; },
                        {.sample = [] { return unmeasured_metrics(); }});
  monitor.bind(Json{{"event", "start"}}, "00112233445566778899aabbccddeeff");
  monitor.state().last_sample.store(1e18);  // resample and resource event not due
  monitor.state().last_send.store(1e18);
  for (auto _ : state) {
    monitor.pulse();
    monitor.tick();
  }
}
BENCHMARK(BM_TickWithNothingDue);

}  // namespace
}  // namespace varn
