// The cost of run control's poll loop on fakes that cost nothing: one idle pass, one pass of an
// active pickup run (and the session's tick alone, to take it out), the status render of an
// active permit run, and the shortcut poll with modifiers held. Goals: a pass under 50
// microseconds without the session's tick, and no allocation in an idle pass; the "allocs/pass"
// counter reports the heap allocations per iteration.
#include <benchmark/benchmark.h>

#include <string>

#include "session/click_session.h"
#include "settings/run_journal.h"
#include "support/allocation_counter.h"
#include "support/desktop/still_desktop.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/ui/runctl/fake_ports.h"
#include "support/ui/runctl/slot_scheduler.h"
#include "ui/runctl/run_control.h"

namespace varn::ui {
namespace {

using ::varn::testing::FakeClock;
using ::varn::testing::SlotScheduler;
using ::varn::testing::StillDesktop;

// Takes every event and keeps none.
class DroppingSink final : public DiagnosticsSink {
 public:
  bool submit_for(const Json&) noexcept override { return true; }
};

struct Rig {
  Rig()
      : desktop(),
        session(desktop, clock.as_clock()),
        journal(folder.path() / "Varnlo Run Log.jsonl", [] { return std::string("-"); }),
        control({scheduler, session, desktop, journal, variables, view, setup, gate, modes},
                clock.as_clock(), "1.19.22", link()) {
    session.on_stop = [this](const std::string& reason) { control.record_session_stop(reason); };
  }

  DiagnosticsLink link() {
    DiagnosticsLink out;
    out.sink = &sink;
    out.code = [](std::string_view) { return std::string("other"); };
    out.new_id = [] { return std::string(32, '0'); };
    return out;
  }

  void start_pickup() {
    session.start_pickup(Target(StillDesktop::kGame, {500, 350}, StillDesktop::kGameRect), 20);
    control.start_heartbeat();
  }

  FakeClock clock;
  StillDesktop desktop;
  ClickSession session;
  testing::TempDir folder;
  RunJournal journal;
  SlotScheduler scheduler;
  testing::FakeVariables variables;
  testing::FakeView view;
  testing::FakeSetup setup;
  testing::FakeGate gate;
  testing::FakeModes modes;
  DroppingSink sink;
  RunControl control;
};

void report_allocations(benchmark::State& state, const testing::AllocationCount& allocations) {
  state.counters["allocs/pass"] = benchmark::Counter(static_cast<double>(allocations.count()),
                                                     benchmark::Counter::kAvgIterations);
}

void BM_IdlePass(benchmark::State& state) {
  Rig rig;
  rig.control.begin_polling();
  for (int i = 0; i < 4; ++i) rig.scheduler.run(rig.clock);
  const testing::AllocationCount allocations;
  for (auto _ : state) rig.scheduler.run(rig.clock);
  report_allocations(state, allocations);
}
BENCHMARK(BM_IdlePass);

void BM_ActivePickupPass(benchmark::State& state) {
  Rig rig;
  rig.control.begin_polling();
  rig.scheduler.run(rig.clock);
  rig.start_pickup();
  const testing::AllocationCount allocations;
  for (auto _ : state) rig.scheduler.run(rig.clock);
  report_allocations(state, allocations);
  if (!rig.session.active) state.SkipWithError("the pickup run ended");
}
BENCHMARK(BM_ActivePickupPass);

// The session's own share of an active pass, to subtract.
void BM_ActivePickupTickAlone(benchmark::State& state) {
  Rig rig;
  rig.start_pickup();
  for (auto _ : state) {
    rig.clock.advance(rig.session.poll_delay_ms() / 1000.0);
    rig.session.tick();
  }
}
BENCHMARK(BM_ActivePickupTickAlone);

void BM_StatusRenderPermitRun(benchmark::State& state) {
  Rig rig;
  rig.session.active = true;
  rig.session.started_s = rig.clock.now() - 30;
  rig.session.current_rate = 3;
  rig.session.last_retry_resume_ms = 812.25;
  for (int i = 0; i < 6; ++i) rig.session.pair_times.push(rig.clock.now() - 0.3 * i);
  bool was_active = true;
  const testing::AllocationCount allocations;
  for (auto _ : state) {
    ++rig.session.count;  // a new count every time: nothing is throttled
    benchmark::DoNotOptimize(rig.control.render_run_status(was_active));
  }
  report_allocations(state, allocations);
}
BENCHMARK(BM_StatusRenderPermitRun);

void BM_ShortcutPollModifiersHeld(benchmark::State& state) {
  Rig rig;
  rig.desktop.down = {17, 18};
  rig.control.state.shortcuts.chat = parse_hotkey("Ctrl+Shift+M");
  const testing::AllocationCount allocations;
  for (auto _ : state) rig.control.poll_hotkeys();
  report_allocations(state, allocations);
}
BENCHMARK(BM_ShortcutPollModifiersHeld);

}  // namespace
}  // namespace varn::ui
