// The cost of the poll loop's calls into the session: a tick when nothing is due (most ticks of a
// run: the loop wakes every 1-5 ms), ticks through a whole permit run on a desktop that costs
// nothing, and poll_delay_ms. Goal: a tick with nothing due under 1 microsecond, allocating
// nothing; the "allocs/tick" counter reports the heap allocations per tick.
#include <benchmark/benchmark.h>

#include "session/click_session.h"
#include "support/allocation_counter.h"
#include "support/desktop/still_desktop.h"
#include "support/fake_clock.h"
#include "support/session/patch_samples.h"

// Every allocation of the program counts, from its start to its end.
const bool kCountingAllocations = (varn::testing::allocation_counter::counting = true);

namespace varn {
namespace {

using ::varn::testing::FakeClock;
using ::varn::testing::StillDesktop;

Target game_target() { return Target(StillDesktop::kGame, {300, 400}, StillDesktop::kGameRect); }

DialogCalibration calibration(Point header) {
  DialogCalibration cal;
  cal.header = header;
  cal.sample = testing::dialog_sample();
  cal.ok = Point{header.x, header.y + 60};
  cal.field = Point{header.x, header.y + 30};
  return cal;
}

void arm_handlers(ClickSession& session, StillDesktop& desktop, FakeClock& clock) {
  session.auto_name = std::make_unique<AutoName>(desktop, game_target(), calibration({500, 300}),
                                                 "Varn", session.stop_keys, clock.as_clock());
  session.auto_retry = std::make_unique<AutoRetry>(desktop, game_target(), calibration({600, 305}),
                                                   session.stop_keys, clock.as_clock());
}

void report_allocations(benchmark::State& state, long before) {
  state.counters["allocs/tick"] = benchmark::Counter(
      static_cast<double>(varn::testing::allocation_counter::allocations.load() - before),
      benchmark::Counter::kAvgIterations);
}

// A permit run with both handlers armed, between two pairs: every step of the tick runs its test
// and finds nothing due.
void BM_TickNothingDue(benchmark::State& state) {
  FakeClock clock;
  StillDesktop desktop;
  ClickSession session(desktop, clock.as_clock());
  session.start(game_target(), 10, 120);
  session.until_success = true;
  arm_handlers(session, desktop, clock);
  session.next_s = clock.now() + 3600;
  session.auto_name->next = clock.now() + 3600;
  session.auto_retry->next = clock.now() + 3600;
  session.tick();
  const long before = varn::testing::allocation_counter::allocations.load();
  for (auto _ : state) {
    session.tick();
    clock.advance(1e-6);
  }
  report_allocations(state, before);
  if (session.count != 0 || !session.active) state.SkipWithError("something was due");
}
BENCHMARK(BM_TickNothingDue);

// The poll loop through a permit run at 20 attempts per second on a desktop that costs nothing:
// tick, poll_delay_ms, advance the clock. Argument 1 arms both dialog handlers, whose looks every
// 20 ms each capture one observation.
void BM_TickDuringRun(benchmark::State& state) {
  FakeClock clock;
  StillDesktop desktop;
  ClickSession session(desktop, clock.as_clock());
  session.start(game_target(), 20, 120);
  session.until_success = true;
  if (state.range(0) == 1) arm_handlers(session, desktop, clock);
  for (int i = 0; i < 50; ++i) {
    session.tick();
    clock.advance(session.poll_delay_ms() / 1000.0 + 1e-9);
  }
  const long before = varn::testing::allocation_counter::allocations.load();
  const std::int64_t clicks = session.count;
  for (auto _ : state) {
    session.tick();
    clock.advance(session.poll_delay_ms() / 1000.0 + 1e-9);
  }
  report_allocations(state, before);
  state.counters["clicks/tick"] = benchmark::Counter(static_cast<double>(session.count - clicks),
                                                     benchmark::Counter::kAvgIterations);
  if (!session.active) state.SkipWithError(session.reason.c_str());
}
BENCHMARK(BM_TickDuringRun)->Arg(0)->Arg(1);

void BM_PollDelay(benchmark::State& state) {
  FakeClock clock;
  StillDesktop desktop;
  ClickSession session(desktop, clock.as_clock());
  session.start(game_target(), 10, 120);
  arm_handlers(session, desktop, clock);
  session.next_s = clock.now() + 0.0123;
  for (auto _ : state) benchmark::DoNotOptimize(session.poll_delay_ms());
}
BENCHMARK(BM_PollDelay);

}  // namespace
}  // namespace varn
